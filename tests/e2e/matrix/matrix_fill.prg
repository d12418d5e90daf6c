' FILL of matrices, vectors and symmetric matrices: by columns, by rows, from a start position,
' in a loop, with expressions in the list; a list longer than the object is an error.
matrix(2,3) m
m.fill 1,2,3,4,5,6
show m
m.fill(b=r) 1,2,3,4,5,6
show m
m.fill(l) 7,8
show m
vector(4) v
v.fill(o=2) 10, 2*3
show v
sym(2) s
s.fill 1,2,3
show s
m.fill 1,2,3,4,5,6,7
