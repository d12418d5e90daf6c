' Animated GIF saves of an updating line graph: an expanding interval over a fixed axis (one
' picture per year and the last one twice), a moving window of five years, and a size in pixels.
' A start outside the page ends the program with its error.
shell mkdir -p /tmp/tabrix-e2e-animate
wfcreate a 1990 2009
series y = @trend + @sin(@trend)
freeze(gl) y.line
gl.setupdate(a)
gl.save(t=gif, animate=exp, fps=5) /tmp/tabrix-e2e-animate/exp
shell /usr/bin/python3 graph_animate_frames.py /tmp/tabrix-e2e-animate/exp.gif
gl.save(t=gif, anim=mov, ai=5, ar=4) /tmp/tabrix-e2e-animate/mov
shell /usr/bin/python3 graph_animate_frames.py /tmp/tabrix-e2e-animate/mov.gif
gl.save(t=gif, anim=expmov, ans=2000, ane=2009, w=400, h=300, u=pixels) /tmp/tabrix-e2e-animate/expmov
shell /usr/bin/python3 graph_animate_frames.py /tmp/tabrix-e2e-animate/expmov.gif
shell rm -rf /tmp/tabrix-e2e-animate
gl.save(t=gif, anim=exp, ans=1980) /tmp/tabrix-e2e-animate/bad
