' String vectors compared whole and element by element, and the moments of a group's series
wfcreate u 5
svector(3) a
a(1) = "x"
a(2) = "y"
a(3) = "z"
svector(3) b
b(1) = "x"
b(2) = "y"
b(3) = "w"
= a = b
= a <> b
= a >= b
= a = "x"
= @ieeq(a, b)
= @ieneq(a, b)
= @ieeq(a, "y")
b(2) = ""
= a = b
= @ieisna(b)
= @eisna(b)
series s1 = @trend + 1
series s2 = s1 ^ 2
group g s1 s2
' sums of 1..5: 15, of squares 55, of cubes 225, of fourth powers 979
= @inner(g)
smpl 2 4
= @inner(g)
smpl @all
series s3 = @iif(s1 = 5, na, s1)
group h s1 s3
' observation 5 is left out where s3 has no value: 30 throughout
= @inner(h)
matrix(2,2) m
m(1,1) = 1
m(1,2) = 2
m(2,1) = 3
m(2,2) = 4
= m > 0
= m >= 2
= @einv(m)
