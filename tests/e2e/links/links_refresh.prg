' A link follows its source: changed values, a changed source series and PAGEREFRESH; breaking
' links with PAGEUNLINK leaves series with their values
wfcreate(page=mon) m 2000m01 2000m06
series x = 1
series z = @trend
pagecreate(page=qtr) q 2000q1 2000q2
link lx.linkto(c=s) mon::x
link ly.linkto(c=l) mon::x
link lz.linkto(c=sum) mon::z
pageselect mon
x = 2
pageselect qtr
pagerefresh lx
' links are operands of expressions
series both = lx + lz
= @elem(both, "2000q1")
ly.linkto(c=f) mon::z
pageunlink
= @elem(lx, "2000q1")
= @elem(ly, "2000q2")
= @elem(lz, "2000q2")
' a link of a link follows the first one, also after the first one's source changed
link lw.linkto(c=sum) mon::x
pagecreate(page=ann) a 2000 2000
link la.linkto(c=s) qtr::lw
pageselect mon
x = 3
pageselect ann
unlink la
= @elem(la, "2000")
' a link cannot replace an object of another kind
pageselect qtr
link lz.linkto(c=sum) mon::x
