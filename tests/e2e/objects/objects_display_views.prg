' DISPLAY, SHOW, PRINT and FREEZE of tables, spools and graphs through the view path
wfcreate u 5
series x = @trend
table(2, 2) tb
tb(1,1) = "name"
tb(1,2) = "value"
tb(2,1) = "x"
tb(2,2) = 3
' a table shown and printed through DISPLAY, then frozen from it
show x.display tb
print x.display tb
freeze(tb2) x.display tb
tb2(2,2) = 4
show tb2
' the original is unchanged by the frozen copy
show tb
' a spool shows and prints its members in order
spool sp
sp.append tb
sp.append tb2
show x.display sp
print sp
' a graph frozen through DISPLAY is a graph
freeze(gr) x.line
freeze(gr2) x.display gr
= gr2.@type
' a data object without a view of its own displays as the table of its text view
show x.display x
freeze(tx) x.display x
= tx.@type
' COPY of a table is its frozen copy
copy tb tb3
show tb3
