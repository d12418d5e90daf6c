' COPY by date into panel pages: every cross-section takes the source's value of its own period,
' also in a match merge by date (VM).
' Annual 10 11 into a two-section annual panel: 10 11 in each section. Quarters 0..7 average to
' 1.5 5.5 a year and sum to 6 22. Into a quarterly panel, annual 10 11 held constant, and linear
' through the fourth quarters: 10 in 2000Q4 rising by 0.25 a quarter to 11 in 2001Q4.
wfcreate(wf=yr) a 2000 2001
series v = 10 + @trend
wfcreate(wf=pan) a 2000 2001 2
copy yr::yr\v pan::pan\v
wfcreate(wf=qt) q 2000q1 2001q4
series x = @trend
copy qt::x pan::xa
copy(c=s) qt::x pan::xs
copy yr::v pan::vm @date @date
wfselect pan
group g v xa xs vm
show g
wfcreate(wf=pq) q 2000q1 2001q4 2
copy yr::v pq::vc
copy(c=linearl) yr::v pq::vl
group h vc vl
show h
' Within one workfile: an annual page copied into a panel page beside it.
pagecreate(page=within) a 2000 2001 3
series w = 0
pagecreate(page=flat) a 2000 2001
series w = 5 * (@trend + 1)
copy flat\w within\w
pageselect within
show w
