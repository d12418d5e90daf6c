' @FIRST/@LAST on a panel page (periods with some or all cross-sections) and the leaves @DEPENDS
' lists for formula series
wfcreate u 6
series country = @floor((@trend) / 3) + 1
series year = 2000 + @mod(@trend, 3)
series x = na
smpl 2 5
x = @trend
smpl @all
pagestruct country @date(year)
' country 1 has 2001 and 2002, country 2 has 2000 and 2001
= x.@first
= x.@firstall
= x.@last
= x.@lastall
series a = 1
series b = 2
series s1
series s2
frml s1 = a + b
frml s2 = s1 * a + b
= s1.@depends
= s2.@depends
= a.@depends
