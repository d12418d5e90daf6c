' A name that formulas wait for is taken by a series (the formula computes again), and refused
' to an object of another kind
wfcreate u 3
series m = 1
frml f = m + 1
delete m
show f
series s = 4
rename s m
show f
delete m
matrix(2,2) q
rename q m
