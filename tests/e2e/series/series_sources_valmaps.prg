' A series shown through a value map reads the map: @DEPENDS reaches it, and a deleted map is let
' go by the series (no labels, no error until one is asked for); a group saved as a template
' refuses to overwrite it unless asked
wfcreate u 3
series x = @trend
valmap vm
vm.append 0 zero 1 one
x.map vm
frml f = x + 1
string dep = f.@depends
show dep
alpha a = @map(x)
show a
delete vm
string dep = f.@depends
show dep
show f
group g x f
g.ddsavetmpl(overwrite) sales
g.ddsavetmpl sales
