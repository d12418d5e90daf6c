' An automatically updating graph follows its data again as soon as its workfile is opened
shell mkdir -p /tmp/tabrix-e2e-live-reopen
wfcreate a 1990 1999
series y = @trend
freeze(gl) y.line
gl.setupdate(a)
= gl.@axismax("left")
wfsave /tmp/tabrix-e2e-live-reopen/lg.wf1
wfclose
wfopen /tmp/tabrix-e2e-live-reopen/lg.wf1
y = 100 * @trend
= gl.@axismax("left")
shell rm -rf /tmp/tabrix-e2e-live-reopen
