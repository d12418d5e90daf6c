' Rotated line, band and mixed bar-and-line graphs: the observations run down the left axis, the
' first at the top, one slot apart; the values lie along the bottom axis.
wfcreate a 2001 2008
series y = @trend + 1
series z = 8 - @trend
group gr y z
freeze(gl) gr.line(rotate)
= gl.@axispos("left", "2001") < gl.@axispos("left", "2002")
= @round(1000 * (gl.@axispos("left", "2008") - gl.@axispos("left", "2001")) / (gl.@axispos("left", "2002") - gl.@axispos("left", "2001"))) / 1000
= gl.@axispos("bottom", 8) > gl.@axispos("bottom", 4)
freeze(gb) gr.band(rotate)
= gb.@axispos("left", "2001") < gb.@axispos("left", "2008")
freeze(gm) gr.bar(l, rotate)
= gm.@axispos("left", "2001") < gm.@axispos("left", "2002")
= gm.@axispos("bottom", 0)
