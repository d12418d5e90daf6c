' X(i) = value sets observation i of a series or alpha series; what reads the series follows.
wfcreate u 4
series x = 1
series y = x * 2
frml twice = x * 2
x(2) = 5
!k = 3
x(!k) = @elem(x, "2") + 1
alpha a
a(1) = "first"
a(4) = "last"
show x y twice a
= @obssmpl
x(9) = 1
