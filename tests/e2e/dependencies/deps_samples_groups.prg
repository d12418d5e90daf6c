' Groups let go of deleted and renamed members and pick up objects taking their names; a rename
' into a name an object reads is refused
wfcreate u 6
series a = 1
series y = @trend
group g a y
= g.@comobs
delete a
= g.@getlist
= g.@comobs
series a = 2
= g.@comobs
rename y z
= g.@getlist
= g.@comobs
series y = 3
= g.@comobs
frml k = a + 1
delete a
rename k a
