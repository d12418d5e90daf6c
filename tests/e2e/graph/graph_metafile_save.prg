' Graphs saved as Enhanced and Windows Metafiles: by type word, by extension and by the METAFILE
' procedure, whose O option writes the older format
shell mkdir -p metafile
wfcreate q 1990q1 1995q4
series y = 100 + @trend
series x = @sqrt(@trend)
group g y x
freeze(gl) g.line
gl.save(t=emf) metafile/line
gl.save(t=wmf) metafile/line
gl.save metafile/byname.wmf
gl.metafile metafile/proc
gl.metafile(o) metafile/proc
= @fileexist("metafile/line.emf") + @fileexist("metafile/line.wmf")
= @fileexist("metafile/byname.wmf") + @fileexist("metafile/byname.emf")
= @fileexist("metafile/proc.emf") + @fileexist("metafile/proc.wmf")
= @fileexist("metafile/line.svg")
