' A rotated bar graph of eight years: the observations run down the left axis, the first at the
' top, one slot apart; the values lie along the bottom axis from zero. Without ROTATE the
' observations stay on the bottom axis. A stacked rotated bar graph keeps the same layout.
wfcreate a 2001 2008
series y = @trend + 1
series z = 8 - @trend
group gr y z
freeze(g) gr.bar(rotate)
= g.@axispos("left", "2001") < g.@axispos("left", "2002")
= @round(1000 * (g.@axispos("left", "2008") - g.@axispos("left", "2001")) / (g.@axispos("left", "2002") - g.@axispos("left", "2001"))) / 1000
= g.@axispos("bottom", 0)
= g.@axispos("bottom", 8) > g.@axispos("bottom", 4)
freeze(gs) gr.bar(s, rotate)
= @round(1000 * (gs.@axispos("left", "2008") - gs.@axispos("left", "2001")) / (gs.@axispos("left", "2002") - gs.@axispos("left", "2001"))) / 1000
freeze(gu) gr.bar
= gu.@axispos("bottom", "2001") < gu.@axispos("bottom", "2002")
