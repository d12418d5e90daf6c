' Printing a spool writes its members in order, child spools in place; PRINT of members by path.
wfcreate u 5
table(2,2) a
a(1,1) = "alpha"
a(2,2) = 12.5
table(1,1) b
b(1,1) = "beta"
table(1,1) g
g(1,1) = "gamma"
spool inner
inner.append g
spool s
s.append a inner b
print s
s.print b inner/g 1
s.print nosuch
