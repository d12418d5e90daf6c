' Display lines show the value of an expression
= -2^2
= 2^3^2
= 1+2*3
= 8/2/2
= (1+2)*3
scalar x = 3
= -x^2
= x
string t = "text"
= t
= t + "!"
