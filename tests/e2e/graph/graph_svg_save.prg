' Graphs saved as SVG, by type word and by the file's extension (no metafile in their place)
shell mkdir -p svg-save
wfcreate a 2001 2006
series y = 3 + @trend
freeze(gl) y.line
gl.save(t=svg) svg-save/word
gl.save svg-save/byname.svg
= @fileexist("svg-save/word.svg") + @fileexist("svg-save/byname.svg")
= @fileexist("svg-save/word.emf") + @fileexist("svg-save/byname.emf")
