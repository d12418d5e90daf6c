' Graphs saved as SVG, by type word and by the file's extension (no metafile in their place)
shell mkdir -p /tmp/tabrix-e2e-svg-save
wfcreate a 2001 2006
series y = 3 + @trend
freeze(gl) y.line
gl.save(t=svg) /tmp/tabrix-e2e-svg-save/word
gl.save /tmp/tabrix-e2e-svg-save/byname.svg
= @fileexist("/tmp/tabrix-e2e-svg-save/word.svg") + @fileexist("/tmp/tabrix-e2e-svg-save/byname.svg")
= @fileexist("/tmp/tabrix-e2e-svg-save/word.emf") + @fileexist("/tmp/tabrix-e2e-svg-save/byname.emf")
shell rm -rf /tmp/tabrix-e2e-svg-save
