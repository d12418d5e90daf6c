' Graph data members: where the axes of a graph end and where values fall on them, and the
' automatic width of a bar graph (8 bars: 3 x 7.6 x 0.2 + 0.3 = 4.86 inches) against a size the
' user sets. Eight quarters over 5 inches put their centres 0.625 apart, the first at 0.3125.
wfcreate q 1990q1 1991q4
series y = @trend
freeze(gl) y.line
gl.axis(left) range(0, 10)
= gl.@axismin("left")
= gl.@axismax("l")
= gl.@axispos("left", 5)
= gl.@axismin("bottom")
= gl.@axismax("bottom")
= gl.@axispos("bottom", "1990q1")
= gl.@axispos("bottom", "1991q4")
freeze(gb) y.bar
= gb.@axispos("bottom", "1991q4") < 4.86
gb.options size(6, 3)
= gb.@axispos("bottom", "1991q4") > 5
= gl.@axismin("top")
