' Formulas, following samples and groups keep their dependencies through both file forms
shell mkdir -p deps
%file = "deps/deps"
wfcreate u 5
series x = @trend
series p
series r
frml p = r * 10
frml r = x + 1
sample s @all if r > 3
group g x r
wfsave {%file}
wfclose
wfopen {%file}
x = 2
= @elem(p, "1")
smpl s
= @obssmpl
smpl @all
wfsave(type=json) {%file}
wfclose
wfopen {%file}.wf2
x = @trend * 2
= @elem(p, "5")
smpl s
= @obssmpl
smpl @all
delete x
= g.@comobs
= @elem(p, "1")
series x = 1
= g.@comobs
= @elem(p, "1")
