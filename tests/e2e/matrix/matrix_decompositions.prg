' Pseudo-inverses (numpy: pinv of [[1,2],[3,4],[5,6]] and of the singular sym [[2,2],[2,2]]),
' placement and extraction, and the polynomial roots of (z-1)(z-2)(z-3)
wfcreate u 3
matrix(3,2) a
a(1,1) = 1
a(1,2) = 2
a(2,1) = 3
a(2,2) = 4
a(3,1) = 5
a(3,2) = 6
= @round(@pinverse(a) * 1e6) / 1e6
sym(2) s
s(1,1) = 2
s(2,1) = 2
s(2,2) = 2
= @pinverse(s)
matrix(3,3) z
vector(3) v
v(1) = 1
v(2) = 2
v(3) = 3
colplace(z, v, 2)
rowplace(z, @transpose(v), 3)
matplace(z, @identity(2), 1, 1)
= z
= @subextract(z, 2, 2)
= @columnextract(z, 2)
= @rowextract(z, 3)
= @vech(z)
vector(4) p
p(1) = 1
p(2) = -6
p(3) = 11
p(4) = -6
matrix r = @polyroots(p)
= @round(@sort(@columnextract(r, 1)) * 1e9) / 1e9
