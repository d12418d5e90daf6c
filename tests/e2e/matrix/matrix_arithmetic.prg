' Products and sums checked by hand
matrix(2,2) a
a(1,1) = 1
a(1,2) = 2
a(2,1) = 3
a(2,2) = 4
matrix(2,2) b
b(1,1) = 5
b(1,2) = 6
b(2,1) = 7
b(2,2) = 8
matrix c = a * b
= c
matrix dd = a + b
= dd
matrix e = b - a * 2
= e
vector(2) v
v(1) = 1
v(2) = -1
vector w = a * v
= w
scalar s = c(2,1) + dd(1,2) / 4
= s
