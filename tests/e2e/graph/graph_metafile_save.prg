' Graphs saved as Enhanced and Windows Metafiles: by type word, by extension and by the METAFILE
' procedure, whose O option writes the older format
shell mkdir -p /tmp/tabrix-e2e-metafile
wfcreate q 1990q1 1995q4
series y = 100 + @trend
series x = @sqrt(@trend)
group g y x
freeze(gl) g.line
gl.save(t=emf) /tmp/tabrix-e2e-metafile/line
gl.save(t=wmf) /tmp/tabrix-e2e-metafile/line
gl.save /tmp/tabrix-e2e-metafile/byname.wmf
gl.metafile /tmp/tabrix-e2e-metafile/proc
gl.metafile(o) /tmp/tabrix-e2e-metafile/proc
= @fileexist("/tmp/tabrix-e2e-metafile/line.emf") + @fileexist("/tmp/tabrix-e2e-metafile/line.wmf")
= @fileexist("/tmp/tabrix-e2e-metafile/byname.wmf") + @fileexist("/tmp/tabrix-e2e-metafile/byname.emf")
= @fileexist("/tmp/tabrix-e2e-metafile/proc.emf") + @fileexist("/tmp/tabrix-e2e-metafile/proc.wmf")
= @fileexist("/tmp/tabrix-e2e-metafile/line.svg")
shell rm -rf /tmp/tabrix-e2e-metafile
