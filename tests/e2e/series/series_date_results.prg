' A series generated from a date-valued expression shows dates; a number expression keeps numbers.
wfcreate u 3
series dt = @dateadd(@dateval("2020-03-05"), @trend, "d")
series n = @trend
group g dt n
show dt
show n
