' The members view of a group as a table, frozen and printed, and the objects a group depends on
wfcreate u 5
series x = @trend
series y = 2 * x
series z = 1
x.label(d) The trend
group g x y log(x) y(-1)
show g.members
freeze(gm) g.members
= gm.@type
print gm
' expression members name the series they read, each once
= g.@depends
group g2 log(z) x*y
= g2.@depends
group g3
= g3.@depends
