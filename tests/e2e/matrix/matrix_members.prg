' Selecting members of matrices, vectors and syms, with one and two arguments
matrix(3,3) m
m(1,1) = 1
m(1,2) = 2
m(1,3) = 3
m(2,1) = 4
m(2,2) = 5
m(2,3) = 6
m(3,1) = 7
m(3,2) = 8
m(3,3) = 9
= m.@row(2)
= m.@col(3)
= m.@sub(2, 3)
= m.@t
= m.@diag
= m.@droprow(1)
= m.@dropboth(1, 2)
vector(2) v
v(1) = 4
v(2) = 5
= v.@t
sym s = @transpose(m) * m
= s.@drop(2)
= s.@col(1)
