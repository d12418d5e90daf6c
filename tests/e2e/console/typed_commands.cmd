scalar x = 4
= x * 2
matrix(1,2) m
m(1,2) = x
= m
logmsg typed {x}
if x then
x = nothing
= x
