' PAGEUNSTACK of a balanced panel by its cross-sections gives a dated page; PAGESTACK keeps
' repeated series linked to their source, and a linked series unstacks by its values.
wfcreate a 2000 2003 3
series y = crossid*10 + @trend
pageunstack(page=un) crossid dateid @ y
= @pagefreq
= @pagerange
show y1 y2 y3
wfcreate(page=macro) a 2000 2002
series gdpus = @trend + 1
series gdpuk = @trend + 11
series cpi = @trend + 7
pagestack us uk @ gdp? cpi
= @sum(cpi)
show cpi
pageselect macro
smpl 2000 2000
series cpi = 70
smpl @all
pageselect macro_stk
= @sum(cpi)
= @max(cpi)
pageunstack(page=back) var01 id01 @ gdp cpi
show gdpus gdpuk cpi
