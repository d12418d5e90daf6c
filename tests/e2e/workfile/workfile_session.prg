' A quarterly workfile: series generated, the sample changed, saved, closed, opened again
shell mkdir -p wf
%file = "wf/Session"
wfcreate(wf=session, page=quarters) q 1990 2020
series x = @trend
genr y = 1 + 2*x
series w = x / 3
series z
frml f = x*2
alpha a = "text"
smpl 2000 2000q2
= y
smpl if x > 121
= x
smpl @first @first+1
= f
= a
= z
x = 10
= f
smpl @all
series m = @mean(y)
smpl 1990q1 1990q1
= m
wfsave {%file}
wfclose
wfopen {%file}
smpl 1990q1 1990q2
= y
' Values come back bit for bit: the sum of every difference is zero
smpl @all
series back = @sum(@abs(w - @trend / 3))
smpl 1990q1 1990q1
= back
wfsave(type=json) {%file}
wfclose
wfopen {%file}.wf2
smpl @all
series back = @sum(@abs(w - @trend / 3))
smpl 2020q4 2020q4
= back
= y
pagecreate(page=years) a
smpl @all
series n = 1
pageselect quarters
= x
' Whole-sample statistics of series give scalars; the mean of 1 + 2*t over t = 0..123 is 124
smpl @all
scalar s = @mean(y)
= s
= @elem(y, "2000q1")
smpl 1990q1 1990q4
= @sum(y)
