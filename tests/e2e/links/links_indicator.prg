' Links by date with the indicator methods: Denton (additive, along an indicator series) and
' Chow-Lin with rho 0 and no indicator, annual totals 10 and 40 distributed over quarters.
wfcreate(page=ann) a 2000 2001
series a = 10
smpl 2001 2001
a = 40
smpl @all
pagecreate(page=qtr) q 2000q1 2001q4
series ind = 0
ind.fill 1, 3, 2, 5, 4, 6, 8, 7
link ld
ld.linkto(c=dentons) ann::a @indicator +ind
show ld
link lc
lc.linkto(c=chowlins, rho=0) ann::a
show lc
= @sum(lc)
link lb
lb.linkto(c=dentons) ann::a @indicator nosuch
show lb
