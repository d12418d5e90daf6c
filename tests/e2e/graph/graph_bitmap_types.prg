' Graph saves write the format they name: GIF and JPEG by type word or by extension, PNG when
' neither names one; a type word that names no format is refused
shell mkdir -p pictures
wfcreate q 1990q1 1995q4
series y = 100 + @trend
freeze(gl) y.line
gl.save(t=gif) pictures/line
gl.save(t=jpg) pictures/line
gl.save pictures/byname.jpeg
gl.save pictures/plain
shell file -b --mime-type pictures/line.gif pictures/line.jpg pictures/byname.jpeg pictures/plain.png
gl.save(t=tif) pictures/tif
