' FETCH of a group brings its member series along, each converted by its dates (annual values
' held over their quarters); the expression member is recomputed from the fetched X.
wfcreate(wf=src) a 2000 2001
series x = 1 + @trend
series z = 10 * x
group gg x z log(x)
wfcreate(wf=dst) q 2000q1 2001q4
fetch src::gg
show gg
