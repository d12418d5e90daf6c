' Shares of each quarter that dates, spans and weekday sets cover (counted by hand on 1990).
wfcreate q 1990q1 1990q4
series a = @after("1990q3")
series b = @before("1990q3")
series cc = @during("1990q2 1990q3")
series dd = @daycount
series e = @daycount("mon-fri")
series f = @event("1990-02-15 1990-05-15")
series h = @after("1990-08-16")
group g a b cc dd e f h
show g
