' MP4 saves of an updating line graph: ten years expanding at 4 frames a second last three
' seconds (13 pictures, the last frame repeated); at 30 frames a second every frame still gets a
' picture, and an odd pixel size is encoded one pixel smaller.
shell mkdir -p animate-video
wfcreate a 1990 1999
series y = @trend + @sin(@trend)
freeze(gl) y.line
gl.setupdate(a)
gl.save(t=mp4, anim=exp) animate-video/exp
shell /usr/bin/python3 graph_animate_video.py animate-video/exp.mp4
gl.save(t=mp4, anim=exp, fps=30, w=801, h=601, u=pixels) animate-video/fast
shell /usr/bin/python3 graph_animate_video.py animate-video/fast.mp4
shell rm -rf animate-video
freeze(frozen) y.line
frozen.save(t=mp4) animate-video/frozen
