' Link specifications that fail leave no link behind, an option word no link reads among them; a
' link of another kind's name is refused
setmaxerrs 6
wfcreate(page=a) u 3
series x = 1
pagecreate(page=b) u 3
series id = @trend
link m1.linkto x
link m2.linkto a::x id
link m3.linkto(c=bogus) a::x id id
link m4.linkto
link m5.linkto(c=sum, bogus) a::x
series m1 = 1
series m2 = 2
series m4 = 4
series m5 = 8
= @elem(m1, "1") + @elem(m2, "1") + @elem(m4, "1") + @elem(m5, "1")
link id.linkto a::x
