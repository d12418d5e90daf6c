' Graph objects: lines and shades placed by date and by value, multiple graphs, bubbles and bar
' gradients, saved to picture files and through a keyed workfile, then a date that does not read
shell mkdir -p graph-draw
wfcreate q 1990q1 1995q4
series y = @trend
series x = @sqrt(@trend)
series w = 1 + @trend
group g y x
freeze(gr) g.line(m)
gr.draw(shade, bottom) 1991q1 1992q4
gr.draw(line, left, color(red)) 1+1
gr.align(2, 1, 1)
freeze(gl) g.line
gl.draw(line, bottom, color(red), width(2), top) 1993q1
gl.draw(shade, bottom) 1994q1 1994q4 1995q2 1995q3
gl.draw(dashline, right) 10
gl.drawdefault linecolor(blue) existing
group gb x y w
freeze(gbub) gb.bubble
freeze(gbar) g.bar
gbar.options barfade(dzero) outlinebars
group g3 y x w
freeze(gsm) g3.scatmat
freeze(gm) g3.bar(m)
gr.save(t=png) graph-draw/gr
gbub.save(t=png) graph-draw/gbub
gsm.save(t=pdf) graph-draw/gsm
wfsave(type=json) graph-draw/g
wfclose
wfopen graph-draw/g.wf2
= @isobject("gl") + @isobject("gr") + @isobject("gbub") + @isobject("gbar") + @isobject("gsm") + @isobject("gm")
gl.save(t=png) graph-draw/gl
gl.draw(shade, left) 4 8
gm.save(t=svg) graph-draw/gm
shell rm -rf graph-draw
gl.draw(line, bottom) nonsense
