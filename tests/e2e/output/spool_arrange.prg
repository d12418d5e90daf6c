' Spool procs move, extract and flatten members, and set titles and display modes.
wfcreate u 5
table(1,1) a
a(1,1) = "first"
table(1,1) b
b(1,1) = "second"
table(1,1) t3
t3(1,1) = "third"
spool inner
inner.append t3
spool s
s.append a b inner
s.move(loc=1) b
= s.@objname(1)
= s.@objname(2)
= s.@count
= s.@totalcount
s.flatten
= s.@count
= s.@objname(3)
s.extract(t3copy) 3
show t3copy
s.title "Run one\nsecond line"
s.tablemode(type=variablelimit) 6
s.setzoom 125
s.hide(tables)
s.setzoom 80
