' Printing a spool under OUTPUT redirection sends each member on; printing into itself ends.
wfcreate u 5
table(1,1) a
a(1,1) = "alpha"
table(1,1) b
b(1,1) = "beta"
spool s
s.append a b
output(s) collected
print s
s.print b
output off
= collected.@count
print collected
output(s) s
print s
output off
= s.@count
