' Groups saved in both workfile forms, and name patterns of object commands
shell mkdir -p groups
wfcreate u 6
series x = @trend
series y = 10 * @trend
series x2 = -@trend
group g x y(-1) log(y) x2
g.sort(y, -x2)
group empty
group big x*
= big.@getlist
wfsave groups/g.wf1
wfclose
wfopen groups/g.wf1
= g.@getlist
= g.@comobs
= empty.@count
wfsave(type=json) groups/g
wfclose
wfopen groups/g.wf2
= g.@getlist
= g.@minobs
= big.@count
series a1 = 1
series a2 = 2
series abc = 3
delete a?
group rest a*
= rest.@getlist
