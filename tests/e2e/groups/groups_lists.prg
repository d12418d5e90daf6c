' Group declarations, member procedures and the member counts of a group
wfcreate u 8
series g = @recode(@trend < 3, 1, @recode(@trend < 5, 2, 3))
series x = @trend + 1
alpha s = @recode(@trend < 4, "m", "f")
group grp x g x(-1)
= grp.@count
= grp.@comobs
= grp.@maxobs
= grp.@minobs
grp.add s
= grp.@getlist
grp.drop x(-1)
= grp.@getlist
grp.reorder @reverse
= grp.@getlist
grp.reorder(d) @reverse
= grp.@getlist
grp.reorder "g s x"
= grp.@getlist
vector(3) p
p(1) = 3
p(2) = 1
p(3) = 2
grp.reorder p
= grp.@getlist
series y = x
group gy y g
gy.insertobs(3, y) 2
= @sum(y)
= @obs(y)
gy.clear(1, @all) 1
= @obs(y)
= @obs(g)
