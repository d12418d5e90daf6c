' Links by matched merge: source observations grouped by identifier series and contracted
wfcreate(page=people) u 6
alpha st = "b"
smpl 1 2
st = "a"
smpl 6 6
st = "c"
smpl @all
series inc = @trend * 10 + 5
series grp = @recode(@trend < 3, 1, 2)
pagecreate(page=states) u 4
alpha st = "a"
smpl 2 2
st = "b"
smpl 3 3
st = "c"
smpl 4 4
st = "d"
smpl @all
series g = @trend
link m1.linkto(c=mean) people::inc st st
link m2.linkto(c=sum) people::inc @src st @dest st
link m3.linkto(c=obs) people::st st st
link m4.linkto(c=max) people::inc grp g
link m5.linkto(c=first) people::st st st
link m6.linkto(c=med) people::inc st st
unlink m*
for %s m1 m2 m3 m4 m6
  = @elem({%s}, "1")
  = @elem({%s}, "2")
  = @elem({%s}, "3")
  = @elem({%s}, "4")
next
' a source sample narrows the merge; NA identifiers form a group of their own with nacat
pageselect people
smpl 1 3
series grp2 = grp
smpl @all
pageselect states
link m7.linkto(c=sum, smpl="1 4") people::inc st st
series g2 = @recode(@trend = 0, na, 1)
link m8.linkto(c=sum, nacat) people::inc grp2 g2
unlink m7 m8
= @elem(m7, "1")
= @elem(m7, "2")
= @elem(m8, "1")
= @elem(m8, "2")
