' Animated GIF saves of an updating line graph: an expanding interval over a fixed axis (one
' picture per year and the last one twice), a moving window of five years, and a size in pixels.
' A start outside the page ends the program with its error.
shell mkdir -p animate
wfcreate a 1990 2009
series y = @trend + @sin(@trend)
freeze(gl) y.line
gl.setupdate(a)
gl.save(t=gif, animate=exp, fps=5) animate/exp
shell /usr/bin/python3 graph_animate_frames.py animate/exp.gif
gl.save(t=gif, anim=mov, ai=5, ar=4) animate/mov
shell /usr/bin/python3 graph_animate_frames.py animate/mov.gif
gl.save(t=gif, anim=expmov, ans=2000, ane=2009, w=400, h=300, u=pixels) animate/expmov
shell /usr/bin/python3 graph_animate_frames.py animate/expmov.gif
shell rm -rf animate
gl.save(t=gif, anim=exp, ans=1980) animate/bad
