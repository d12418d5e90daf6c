matrix(2,2) a1
matrix(2,2) a2
a1(1,1) = 3
a2(2,2) = 4
copy a* b*
show b1
show b2
copy(p) a2 b1
show b1
copy a1 x y
rename b* c*
show c2
delete c*
show c1
delete nosuch
delete nosuch*
rename a1 1bad
show a1
