' The page as programs see it: frequency, range, identifiers, observation labels and numbers of
' a quarterly page from 2020q1 to 2021q4 (8 quarters), observation indicators, and a date that
' names no observation of the page (error)
wfcreate q 2020q1 2021q4
= @pagefreq
= @pagerange
= @pageids
= @otod(3)
= @otod(na)
= @dtoo("2020q3")
smpl 2020q3 2021q2
= @otods(2)
= @otods(0)
= @otods(5)
vector(3) v
v(1) = 1
v(2) = 4
v(3) = 8
svector labels = @otod(v)
= labels(3)
= @pageinidx(v)
= @sum(@pagenotinidx(v))
= @pageexist("nosuch")
= @right(@verstr, 8)
= @len(@builddate)
= @mid(@builddate, 5, 1)
= @pageidx("2020q3 2021q1 1999q1")
vector(2) dates
dates(1) = @dateval("2020-05-01")
dates(2) = @dateval("2021-12-31")
= @pageidx(dates)
= @linepath
= @datapath
= @pageidx("1990q1")
