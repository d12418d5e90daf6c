' FETCH from an open workfile converts a monthly series to quarterly means; databases are not there yet
wfcreate(wf=src) m 2000m01 2000m12
series r = @trend + 1
wfcreate(wf=dst) q 2000q1 2000q4
fetch src::r
= @elem(r, "2000q2")
= @elem(r, "2000q4")
fetch(d=nosuchdb) r
