' COPY by date with the indicator methods, and FETCH and COPY into a panel page.
' Annual 100 112 121 135 distributed over quarters by an indicator: each year's quarters keep
' the annual average (Denton, proportional) or sum (Chow-Lin with rho 0.5, additive Denton).
wfcreate(wf=yearly) a 2000 2003
series y
y.fill 100, 112, 121, 135
wfcreate(wf=quarterly) q 2000q1 2003q4
series ind
ind.fill 24, 25, 26.5, 27, 27.5, 28, 29, 30.5, 30, 31, 31.5, 32.5, 33, 34, 35.5, 36
copy(c=dentona) yearly::y quarterly::dp @indicator ind
copy(c=dentons) yearly::y quarterly::da @indicator +ind
copy(c=chowlins, rho=0.5) yearly::y quarterly::cl @indicator ind
group g ind dp da cl
show g
' FETCH and COPY into a panel page: each cross-section takes the quarters of its own dates
' (2001-2002): ind as it is, y by Denton (a constant for FETCH, ind for COPY) keeping each
' year's average in both sections.
wfcreate(wf=pq) q 2001q1 2002q4 2
fetch quarterly::ind
fetch(c=dentona) yearly::y
copy(c=dentona) yearly::y pq::yi @indicator ind
group p ind y yi
show p
' Between pages of one workfile (a constant for indicator: the quarters of 10 20 40 30 average
' to them); COPY(LINK) keeps a link, which distributes the same way.
pagecreate(page=annual) a 2000 2003
series v
v.fill 10, 20, 40, 30
pagecreate(page=quarters) q 2000q1 2003q4
copy(c=dentona) annual\v quarters\vd
copy(link, c=dentona) annual\v quarters\vl
series vls = vl
group q vd vls
show q
