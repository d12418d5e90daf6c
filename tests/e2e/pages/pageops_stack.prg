' PAGESTACK, PAGEUNSTACK, PAGECOPY, PAGEAPPEND and PAGECREATE by identifiers
wfcreate(page=macro) a 2000 2002
series gdpus = @trend + 1
series gdpuk = @trend + 11
series cpi = @trend + 7
pagestack us uk @ gdp? cpi
series one = 1
= @sum(one)
= @sum(gdp)
= @sum(cpi)
pageunstack var01 id01 @ gdp
= @elem(gdpus, "2002")
= @elem(gdpuk, "2000")
pageselect macro
pagecopy(page=copy, smpl=2001 2002) gdpus
= @sum(gdpus)
pageselect macro
pageappend copy
= @sum(gdpus)
= @obs(gdpuk)
pagecreate(id, page=ids) var01 @srcpage macro_stk
= @obs(var01)
