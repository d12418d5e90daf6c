' FETCH expanding years 10 15 22 into quarters by the indicator methods over a constant: Denton
' matching the average (9.18300653594772 ... 23.4052287581699, solved separately from the
' constrained least-squares system), Chow-Lin whose quarters sum to each year, and Litterman
' whose fourth quarters hold the years.
wfcreate(wf=yearly) a 2000 2002
series s = 10 + 4 * @trend + @trend * @trend
wfcreate(wf=quarterly) q 2000q1 2002q4
fetch(c=dentona) yearly::s
rename s sd
fetch(c=chowlins) yearly::s
rename s sc
fetch(c=litmanl) yearly::s
rename s sl
group g sd sc sl
show g
