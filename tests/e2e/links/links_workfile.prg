' Links and formula series kept through save and open in both file forms
shell mkdir -p links
%file = "links/linked"
wfcreate(page=mon) m 2000m01 2000m06
series x = @trend + 1
frml dbl = x * 2
pagecreate(page=qtr) q 2000q1 2000q2
link xs.linkto(c=sum) mon::x
wfsave {%file}
wfclose
wfopen {%file}
pageselect mon
x = x * 10
= @elem(dbl, "2000m03")
pageselect qtr
unlink xs
= @elem(xs, "2000q2")
link xa.linkto(c=a) mon::x
wfsave(type=json) {%file}
wfclose
wfopen {%file}.wf2
pageselect qtr
unlink xa
= @elem(xa, "2000q1")
pageselect mon
x = 1
= @elem(dbl, "2000m01")
