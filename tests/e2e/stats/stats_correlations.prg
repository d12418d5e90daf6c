' The covariance (divided by n) and correlation matrices of a group over the observations where
' every member has a value, and the COV and COR command forms; values checked with numpy.
wfcreate u 6
series x
x.fill 1, 2, 4, 3, 6, na
series y
y.fill 2, 1, 5, 4, 9, 7
group g x y x*y
freeze(tv) g.cov
tv.deleterow(1) 1
show tv
freeze(tr) g.cor
tr.deleterow(1) 1
show tr
g.cov(x) y
