' SETCELL's format (decimal places of a number) and justification (l, r, c) in either order
wfcreate u 5
table(3,2) t
setcell(t, 1, 1, "left", "l")
setcell(t, 1, 2, "wider heading")
setcell(t, 2, 1, "right", "r")
setcell(t, 2, 2, 1.23456, 2)
setcell(t, 3, 1, "mid", "c")
setcell(t, 3, 2, 2.5, "l", 3)
show t
