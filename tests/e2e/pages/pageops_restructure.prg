' PAGESTRUCT by a cross-section and a date identifier, balancing, then PAGECONTRACT and PAGECOPY
wfcreate u 12
series country = 1 + (@trend >= 6)
series year = 2000 + @trend - 6 * (@trend >= 6) + 2 * (@trend >= 6)
series x = 100 * country + year - 2000
pagestruct country @date(year)
= @obs(x)
' Country 1 runs 2000-2005 and country 2 2002-2007: balancing both ends adds 4 observations
pagestruct(bal=se) country @date(year)
series one = 1
= @sum(one)
= @obs(x)
' One country left: its identifier is constant, so the page becomes a regular annual page
pagecontract if country = 2
= @sum(one)
= @sum(x)
= @elem(x, "2003")
pagecopy(smpl=2003 2005, page=part)
= @sum(x)
= @elem(x, "2005")
