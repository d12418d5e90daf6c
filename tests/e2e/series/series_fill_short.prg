' FILL with fewer values than observations fills what it has and leaves the rest;
' only values left over once the series ends are an error
wfcreate u 5
series x = 0
x.fill 1, 2
show x
x.fill(o=4) 7
show x
x.fill(o=4) 8, 9, 10
