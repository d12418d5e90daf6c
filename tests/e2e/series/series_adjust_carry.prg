' ADJUST's "_" forms carry the change at the sample's last observation on to later ones
wfcreate u 6
series x = @trend + 1
x.adjust +_ 10 @ 3 3
show x
x.adjust *_ 2 @ 5 5
show x
x.adjust =_ 0 @ 1 2
show x
x.adjust =_ na @ 6 6
show x
x.adjust +_ nothing
