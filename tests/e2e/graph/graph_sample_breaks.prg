' Observations outside the sample on a line graph of 12 quarters over a 5-inch frame, with
' 1991q1 and 1991q2 left out. PAD keeps their slots (12 of 5/12 inch: the gap spans 3 slots,
' 1.25 inches), DROP leaves them out (10 slots of 0.5 inch: one slot), SEGMENT joins the two runs
' at one position (9 slots: no distance). The graph saved and opened keeps its gap. A graph of a
' sample without observations is an error.
wfcreate q 1990q1 1992q4
series y = @trend
smpl 1990q1 1990q4 1991q3 1992q4
freeze(g) y.line
g.options pad
= @round(1000 * (g.@axispos("bottom", "1991q3") - g.@axispos("bottom", "1990q4"))) / 1000
g.options drop
= @round(1000 * (g.@axispos("bottom", "1991q3") - g.@axispos("bottom", "1990q4"))) / 1000
= @round(1000 * (g.@axispos("bottom", "1990q2") - g.@axispos("bottom", "1990q1"))) / 1000
g.options segment
= @round(1000 * (g.@axispos("bottom", "1991q3") - g.@axispos("bottom", "1990q4"))) / 1000
= @round(1000 * (g.@axispos("bottom", "1990q2") - g.@axispos("bottom", "1990q1"))) / 1000
smpl @all
shell mkdir -p sample-breaks
wfsave sample-breaks/w
wfclose
wfopen sample-breaks/w.wf1
= @round(1000 * (g.@axispos("bottom", "1991q3") - g.@axispos("bottom", "1990q4"))) / 1000
= @round(1000 * (g.@axispos("bottom", "1992q4"))) / 1000
shell rm -rf sample-breaks
smpl if y > 100
freeze(ge) y.line
