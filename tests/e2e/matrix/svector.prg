' String vectors: declared, filled by element, joined, shown, saved and opened again
shell mkdir -p svec
%file = "svec/Texts"
wfcreate(wf=texts) a 2000 2005
svector(3) sv
sv(1) = "alpha"
sv(2) = "a much longer text"
sv(3) = "c"
show sv
= sv(2)
new svector(2) s2
s2 = "same"
show s2
svector joined = s2 + "!"
show joined
svector(2) pair
pair(1) = "x"
pair(2) = "y"
svector both = pair + s2
show both
svector(2) tagged = "<" + pair
show tagged
sv.resize 4
sv(4) = "added"
sv.setrowlabels one two three "the fourth"
wfsave {%file}
wfclose
wfopen {%file}
show sv
= sv(4)
show s2
' The keyed form keeps the texts and labels too
wfsave(type=json) {%file}
wfclose
wfopen {%file}.wf2
show sv
tagged.clearrowlabels
show tagged
' The non-empty texts of an alpha series over the sample become the rows
alpha names = ""
smpl 2001 2004
names = "x" + @str(@trend)
smpl 2002 2005
svector fromalpha = names
show fromalpha
' Members: the row count, one row, and the rows without one
scalar n = sv.@rows
= n
svector fourth = sv.@row(4)
show fourth
svector dropped = sv.@droprow(2)
show dropped
