' Links by date: a monthly series seen from a quarterly page (high to low) and a quarterly
' series seen from a monthly page (low to high), one link per conversion method
wfcreate(page=mon) m 2000m01 2000m12
series x = @trend + 1
smpl 2000m05 2000m05
x = na
smpl @all
pagecreate(page=qtr) q 2000q1 2000q4
for %m a s f l x m an
  link d_{%m}.linkto(c={%m}) mon::x
next
link d_bs.linkto(c=s) mon\x
unlink d_*
for %m a s f l x m an bs
  = @elem(d_{%m}, "2000q1")
  = @elem(d_{%m}, "2000q2")
next
pagecreate(page=qtr2) q 2000q1 2001q4
series y = @trend^2
pageselect mon
pagecreate(page=mon2) m 2000m01 2001m12
for %m r d q t linearf i cubicf c pointf pointl
  link u_{%m}.linkto(c={%m}) qtr2::y
next
unlink u_*
for %m r d q t linearf i cubicf c pointf pointl
  = @elem(u_{%m}, "2000m01")
  = @elem(u_{%m}, "2000m02")
  = @elem(u_{%m}, "2000m05")
  = @elem(u_{%m}, "2001m12")
next
' the quadratic match keeps each quarter's average
= (@elem(u_q, "2000m04") + @elem(u_q, "2000m05") + @elem(u_q, "2000m06")) / 3
