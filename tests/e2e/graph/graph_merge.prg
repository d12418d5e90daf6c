' GRAPH declarations that merge graphs: MERGE of several graphs makes one multiple graph of their
' panels (a multiple graph gives each of its panels), MERGE of one graph a copy, MERGE of series
' and NEW a line graph, an empty MERGE nothing. Boxed texts go on the merged graph and come back
' from the workfile; a list of graphs and series is refused.
shell mkdir -p graph-merge
cd graph-merge
wfcreate a 2001 2010
series y = @trend + 1
series x = 10 - @trend
group gr y x
freeze(g1) gr.line
freeze(g2) gr.bar
freeze(g3) gr.line(m)
graph gm.merge g1 g2
graph gm3.merge g1 g3
graph gone.merge g2
graph gs.merge y x
graph gn.new y x
graph gempty.merge
= @isobject("gm") + @isobject("gm3") + @isobject("gone") + @isobject("gs") + @isobject("gn") + @isobject("gempty")
gm.addtext(t, x, fillcolor(yellow), framecolor(blue)) "Merged"
gm.addtext(b, sb, just(c)) "Small box"
wfsave merged
wfclose
wfopen merged
gm.save(t=png) gm_reopened
= @isobject("g1") + @isobject("g2") + @isobject("g3") + @isobject("gm")
cd ..
shell rm -rf graph-merge
graph gx.merge g1 y
