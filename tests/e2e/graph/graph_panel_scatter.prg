' XY graphs of a panel page by cross-section: a scatter matrix for every cross-section, XY pairs
' per cross-section, and every cross-section's points in one scatter (each against its own X).
shell mkdir -p graph-panel-scatter
wfcreate u 12
series country = @floor((@trend) / 4) + 1
series year = 2000 + @mod(@trend, 4)
series x = @trend
series y = country * 10 + x
series z = y - x * x / 10
series w = z + country
pagestruct country @date(year)
group g x y z
freeze(gmat) g.scatmat(panel=i)
freeze(gtri) g.scatmat(l, panel=i)
group g4 x y z w
freeze(gpair) g4.scatpair(m, panel=i)
freeze(gcomb) g.scat(panel=c)
gmat.save(t=png) graph-panel-scatter/gmat
gcomb.save(t=png) graph-panel-scatter/gcomb
= @isobject("gmat") + @isobject("gtri") + @isobject("gpair") + @isobject("gcomb")
= gcomb.@axismin("bottom")
= gcomb.@axismax("bottom")
