' Scalars, coefficient and vector elements and string objects inside series expressions.
wfcreate u 4
series x = @trend
scalar s = 3
c(2) = 0.5
vector(3) v
v(2) = 7
series z = s*x + c(2) + v(2)
show z
string t = "ab"
alpha a = t + "c"
alpha b = a + @str(x)
show b
