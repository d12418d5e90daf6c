' A table shown through its own view word, neighbouring texts kept apart in the text form,
' and the colour theme set by command
wfcreate u 5
series x = @trend
table(2, 2) tb
tb.setwidth(a) 2
tb(1,1) = "#"
tb(1,2) = "NAME"
tb(2,1) = 7
tb(2,2) = "X"
tb.setjust(a2) right
tb.setjust(b1:b2) left
show tb
' the table's own view word shows the table itself
show x.display tb.table
show x.display tb.sheet
= tb.@colwidth(1)
ctheme 4098
ctheme 2
ctheme two
