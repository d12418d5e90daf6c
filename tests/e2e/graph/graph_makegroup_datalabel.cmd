wfcreate a 1990 1999
series y = @trend
series x = 2 * @trend
freeze(gl) y.line
gl.setupdate(a)
= gl.@axismax("left")
y = 10 * @trend
= gl.@axismax("left")
smpl 1993 1993
y = 500
smpl @all
= gl.@axismax("left")
gl.setupdate(m)
y = @trend
= gl.@axismax("left")
gl.update
= gl.@axismax("left")
group g0 y x
freeze(gg) g0.line
gg.makegroup grp
= grp.@count
= grp.@seriesname(2)
gg.makegroup 1bad
gl.makegroup gone
= gone.@count
freeze(gp) grp.line
gp.datalabel pos(l) point(last) label("@ylabel()")
gp.datalabel size(2)
gp.setelem(1) symbol(13)
gp.save(t=png) gproc16-gp
freeze(gcopy) gl
gcopy.setupdate(off)
gcopy.makegroup g2
= g2.@seriesname(1)
y = 3 * @trend
gl.setupdate(a)
= gl.@axismax("left")
gl.setupdate(off)
y = 5 * @trend
= gl.@axismax("left")
wfsave gproc16.wf1
wfclose
wfopen gproc16.wf1
gl.setupdate(a)
y = 7 * @trend
= gl.@axismax("left")
series w = @trend - 4
freeze(gw) w.line
gw.setelem(1) symbol(1)
gw.setelemmap(1) posneg posclr(@rgb(0,160,0)) negclr(red)
gw.setelemmap(2) posneg
gw.setelemmap(x) posneg
gw.setelemmap(1) nosuchtype
gw.setelemmap(1) posclr(red)
gw.setelemmap(1) t=hilo mapser(y)
gw.save(t=png) gproc16-gw
