' The graphs of an equation. RESIDS draws the residual on the left scale with its band of one
' S.E. of regression, actual and fitted on the right scale; RESIDS(S) the standardized residuals
' with the band at 1; FORECAST(GA) the forecast, the actuals and the band of two standard errors.
' Frozen they are graph objects: saved as pictures and kept through a workfile save. RESIDS of an
' equation without estimates is an error.
wfcreate q 1990q1 1996q4
series x = @trend
series y = 1 + 0.5*x + 2*@sin(x)
smpl 1990q1 1995q4
equation eq.ls y c x
freeze(gres) eq.resids
= gres.@axismin("left")
= gres.@axismax("left")
= gres.@axismin("right")
= gres.@axismax("right")
freeze(gstd) eq.resids(s)
= gstd.@axismin("left")
= gstd.@axismax("left")
smpl @all
freeze(gf) eq.forecast(ga, forcsmpl="1995q1 1996q4") yf yse
= gf.@axismin("left")
= gf.@axismax("left")
= @round(100 * gf.@axispos("bottom", "1996q4")) / 100
shell mkdir -p equation-graphs
gres.save(t=png) equation-graphs/gres
gf.save(t=pdf) equation-graphs/gf
shell /usr/bin/python3 -c "import struct; d=open('equation-graphs/gres.png', 'rb').read(); print(d[:8] == b'\x89PNG\r\n\x1a\n', struct.unpack('>II', d[16:24]))"
shell /usr/bin/python3 -c "import subprocess; r=subprocess.run(['pdfinfo', 'equation-graphs/gf.pdf'], capture_output=True, text=True); print([l.split()[1] for l in r.stdout.splitlines() if l.startswith('Pages')])"
wfsave equation-graphs/w
wfclose
wfopen equation-graphs/w.wf1
= @isobject("gres") + @isobject("gstd") + @isobject("gf")
= gres.@axismax("right")
shell rm -rf equation-graphs
equation eq2
freeze(gx) eq2.resids
