' PAGECREATE by identifiers (unique values, cross with a date range) and PAGESTRUCT by a year and a month series
wfcreate(page=firms) u 3
alpha firm = "b"
smpl 2 2
firm = "a"
smpl @all
pagecreate(idcross, page=grid) firm @range(a, 2000, 2003)
series one = 1
= @sum(one)
pageselect firms
pagecreate(id, page=uniq) firm
series one = 1
= @sum(one)
wfcreate u 6
series yr = 2000 + (@trend >= 3)
series mo = 1 + @trend - 3 * (@trend >= 3)
series x = @trend
' The two series make one date identifier: 2000M01-M03 and 2001M01-M03, monthly with a gap
pagestruct @date(yr, mo)
= @elem(x, "2001m02")
= @elem(x, "2000m03")
