' COPY between workfiles: by date with frequency conversion, and a match merge by identifiers.
' Annual 4 8 12 held constant, and linear through the fourth quarters; quarters 0..11 average
' to 1.5 5.5 9.5 a year and sum to 6 22 38; means per id of 0..5 over ids 0 1 2 0 1 2. FETCH
' expands by a low-to-high method too: linear through the fourth quarters, 4 in 2000Q4 to 12.
wfcreate(wf=yearly) a 2000 2002
series s = 4 * (@trend + 1)
wfcreate(wf=quarterly) q 2000q1 2002q4
series x = @trend
copy yearly::s quarterly::s
copy(c=linearl) yearly::s quarterly::sl
group g s sl
show g
copy quarterly::x yearly::xa
copy(c=s) quarterly::x yearly::xs
wfselect yearly
group h xa xs
show h
wfcreate(wf=people) u 6
series id = @mod(@trend, 3)
series v = @trend
wfcreate(wf=households) u 4
series id = @trend
copy people::v households::vm id id
copy(c=max) people::v households::vx id id
group k id vm vx
show k
wfselect quarterly
fetch(c=i) yearly::s
show s
copy(link) people::v households::vl
