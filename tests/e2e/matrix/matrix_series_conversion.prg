' Series and groups into matrices and back: NA rows, samples, sizes and the errors
setmaxerrs 100
wfcreate u 5
series x = @trend + 1
series y = 10 * x
smpl 3 3
y = na
smpl @all
group g x y
' STOM leaves out the observation with an NA, STOMNA keeps it
stom(g, m)
show m
stomna(g, mna)
show mna
' Assignment takes a group whole, and a series as a vector
matrix a = g
= @rows(a)
vector v = x
show v
' One member of a group; a named sample
stom(g(2), col2)
show col2
sample s 2 4
stom(x, part, s)
show part
' Back into series: a group of new series named from a prefix, a vector into a series
matrix(5,2) z
z.fill 1,2,3,4,5,6,7,8,9,10
mtos(z, gz, "col")
show gz
vector(3) w
w.fill 7,8,9
series t = 0
mtos(w, t)
show t
' A vector into one member of an existing group
series p = 0
series q = 0
group pq p q
vector(5) ones = 1
mtos(ones, pq(2))
show pq
' Errors: the wrong direction, another type, sizes, rows past the sample
stom(z, bad)
= @lasterrstr
mtos(g, bad)
= @lasterrstr
equation e
stom(e, bad)
= @lasterrstr
mtos(z, pq(1))
= @lasterrstr
vector(7) long = 2
mtos(long, t)
= @lasterrstr
stom(g(3), bad)
= @lasterrstr
stom(nothere, bad)
= @lasterrstr
stom(g, pq)
= @lasterrstr
sym(2) sq
stom(g, sq)
= @lasterrstr
= @errorcount
' A failed conversion leaves no new object behind
wfcreate u 4
vector(7) long = 2
mtos(long, newser)
= @lasterrstr
= @isobject("newser")
matrix(7,2) big = 1
mtos(big, newgrp)
= @isobject("newgrp")
= @isobject("ser01")
' Alpha series and svectors
alpha a = "t" + @str(@trend)
stom(a, sv)
show sv
svector(2) sv2
sv2(1) = "one"
sv2(2) = "two"
mtos(sv2, b)
show b
' A row vector goes down the sample like a column; a group takes a matrix only through MTOS
rowvector(3) r
r.fill 4,5,6
series u = 0
mtos(r, u)
show u
series x2 = 0
group g2 x2
matrix(4,1) col = 3
g2 = col
= @lasterrstr
