' A sample object takes its text through SET; SMPL and @OBS count its observations
wfcreate u 10
series x = @trend
smpl 4 4
x = na
smpl @all
sample s1
s1.set 2 6
= s1.@obs
smpl s1
= x.@obs
= @obssmpl
smpl @all
= x.@obs
s1.set 8 @last
= s1.@obs
s1.set
