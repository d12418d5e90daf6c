' An automatically updating graph follows its data again as soon as its workfile is opened
shell mkdir -p live-reopen
wfcreate a 1990 1999
series y = @trend
freeze(gl) y.line
gl.setupdate(a)
= gl.@axismax("left")
wfsave live-reopen/lg.wf1
wfclose
wfopen live-reopen/lg.wf1
y = 100 * @trend
= gl.@axismax("left")
