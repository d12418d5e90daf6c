' A group's expression members follow their operands, what reads the group follows the group,
' one assigned observation recomputes only what reads it, and a group may not read itself
wfcreate u 4
series x = @trend + 1
group g log(x) x
frml f = @rsum(g)
genr x = 10
show g
show f
smpl 2 2
genr x = 100
smpl @all
show g f
frml h = x + x(-1)
show h
frml k = @rsum(g) + 1
g.add k
