' Panel graphs that summarise a series across its cross-sections (mean with standard deviation
' bands, median with a quantile fan and with the range, no bands on bars), and shades drawn over
' the periods of a sample object or of a sample text; LaTeX and Markdown saves
shell mkdir -p graph-summary
wfcreate u 20
series country = @floor((@trend) / 5) + 1
series year = 2000 + @mod(@trend, 5)
series gdp = country * 10 + (year - 2000) ^ 2
series cons = gdp / 2 + country
pagestruct country @date(year)
freeze(gm) gdp.line(panel=mean2sd)
freeze(gf) gdp.line(panel=medfan)
freeze(gx) gdp.line(panel=medmxmn)
freeze(gb) gdp.bar(panel=meanfan)
group g gdp cons
freeze(gg) g.line(panel=mean1sd)
gm.save(t=png) graph-summary/gm
gg.save(t=png) graph-summary/gg
gf.save(t=tex, texspec, w=4) graph-summary/gf
gx.save(t=md) graph-summary/gx
gf.bar
gf.line
= @isobject("gm") + @isobject("gf") + @isobject("gx") + @isobject("gb") + @isobject("gg")
wfcreate q 1990 1999
series y = @trend
sample rec 1991q1 1992q2 1995q1 1995q4
freeze(gr) y.line
gr.draw(shade, bottom) rec
gr.draw(shade, bottom, color(green)) 1997q1 1998q4 if y > 30
gr.draw(shade, bottom) nosuchsample
gr.save(t=png) graph-summary/gr
= @isobject("rec") + @isobject("gr")
