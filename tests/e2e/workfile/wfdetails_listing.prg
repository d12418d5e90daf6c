' WFDETAILS: the objects with detail columns (attributes) and a sort field
setmaxerrs 10
wfcreate u 3
series x = 1
x.label(d) first series
matrix(2,2) m
alpha name_list
wfdetails type description
' Descending by type, ties in name order; other @-clauses are passed over
wfdetails type @where name matches a* @sort -type
' A first word that is no open workfile is a field; out= keeps the list as a table
wfdetails(out=det, nohead) type
show det
wfcreate(wf=other) u 2
wfdetails untitled description(30)
= @wfname
' Without a workfile
close untitled
close other
wfdetails
= @lasterrstr
