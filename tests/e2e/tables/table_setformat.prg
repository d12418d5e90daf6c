' SETFORMAT gives table cells their display formats; a format it cannot read is refused.
wfcreate u 5
table(2,3) t
t(1,1) = "x"
t(1,2) = 1234.5678
t(1,3) = 0.000123
t(2,2) = -2.5
t.setformat(b1:b2) f.2
t.setformat(c1) e.2
show t
t.setformat(b1:b2) ft(.1)
show t
t.setformat(b1) f12.2
