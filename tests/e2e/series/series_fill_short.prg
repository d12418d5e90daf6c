' FILL with fewer values than observations fills what it has and leaves the rest; its items are
' expressions; only values left over once the series ends are an error
wfcreate u 5
series x = 0
x.fill 1, 2
show x
!k = 4
x.fill(o=4) 2*3+1
show x
x.fill(o=2) !k, @sqrt(9), na
show x
x.fill(o=4) 8, 9, 10
