wfcreate a 1990 1999
series y = @trend
freeze(gl) y.line
gl.setupdate(q)
gl.update
= gl.@axismax("left")
gl.setupdate(m) 1992 1995
= gl.@axismin("bottom")
gl.update
= gl.@axismin("bottom")
= gl.@axismax("bottom")
y = 10 * @trend
= gl.@axismax("left")
gl.setupdate(a)
= gl.@axismin("bottom")
= gl.@axismax("left")
y = 100 * @trend
gl.save(t=png) live-update-gl
= gl.@axismax("left")
gl.setupdate(m) 1990 nosuchdate
freeze(gcopy) gl
= gcopy.@axismax("left")
gl.setupdate(off)
gl.update
gl.save(t=gif, animate=exp) live-update-anim
wfsave live-update.wf1
wfclose
wfopen live-update.wf1
y = @trend
gl.setupdate(a) 1998 1999
= gl.@axismin("bottom")
= gl.@axismax("left")
series x = @trend * 2
equation eq.ls y c x
freeze(gg) eq.grads(g)
gg.setupdate(a)
freeze(go) y.line
go.setobslabel(3, 2) a b c
go.setobslabel(11) x
go.setupdate(m)
go.setobslabel(blank)
go.ps(c) live-update-go
