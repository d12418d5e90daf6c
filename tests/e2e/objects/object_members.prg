' Data members of series, matrices and vectors, and the members every object answers
wfcreate u 8
series x = @trend
smpl 1 1
x = na
smpl 8 8
x = na
smpl @all
= x.@obs
= x.@first
= x.@last
smpl 1 4
= x.@obs
smpl @all
= x.@name
= x.@type
matrix(2,3) m
= m.@rows
= m.@cols
= m.@name
vector(4) v
= v.@rows
series y = 1
group g x y
= g.@count
= g.@seriesname(2)
