' A value map's summary view; the map and its labels come back from both file forms
shell mkdir -p valmap
%file = "valmap/labels"
wfcreate u 4
series x = @trend
valmap vm
vm.append 0 zero 1 one [2,4) "two or three"
vm.setmissing none
x.map vm
show vm.stats
wfsave {%file}
wfclose
wfopen {%file}
show vm.stats
wfsave(type=json) {%file}
wfclose
wfopen {%file}.wf2
show vm.stats
