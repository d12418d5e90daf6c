' Graphs of a panel page by cross-section: one graph per cross-section (also per series), every
' cross-section as an element of one graph, a sample that leaves one cross-section out, and a
' series without any value
shell mkdir -p graph-panel
wfcreate u 12
series country = @floor((@trend) / 4) + 1
series year = 2000 + @mod(@trend, 4)
series gdp = country * 10 + year - 2000
series cons = gdp / 2
pagestruct country @date(year)
freeze(gi) gdp.line(panel=individual)
freeze(gc) gdp.line(panel=combine)
group g gdp cons
freeze(gm) g.line(m, panel=i)
freeze(gcc) g.line(panel=c)
smpl if country <> 2
freeze(gs) gdp.bar(panel=i)
gi.save(t=png) graph-panel/gi
gcc.save(t=png) graph-panel/gcc
= @isobject("gi") + @isobject("gc") + @isobject("gm") + @isobject("gcc") + @isobject("gs")
shell rm -rf graph-panel
smpl @all
series empty = na
freeze(ge) empty.line(panel=i)
