matrix(2,3) m
m(1,1) = 1
m(1,2) = -2.5
m(2,3) = 1e-3
show m
m.label(d) A small matrix
freeze(tm) m
show tm
freeze(tm) m
freeze(mode=overwrite, tm) m
freeze(mode=keep, tm) m
print tm
show nosuch
help copy
help matrix
help nosuchtopic
