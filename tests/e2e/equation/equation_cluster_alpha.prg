' Cluster-robust standard errors with an alpha cluster series: its texts are the cluster keys
' (three clusters, as with the same groups numbered); CR1 checked by hand in R.
wfcreate(wf=eqcluster) u 10
series y
y.fill 3.1, 4.9, 5.2, 7.8, 8.1, 10.4, 11.2, 13.9, 14.1, 16.8
series x1 = @trend + 1
series x2
x2.fill 2.0, 1.5, 3.2, 2.8, 4.1, 3.9, 5.5, 4.8, 6.2, 6.0
alpha occupation = "c"
smpl 1 2 7 7
occupation = "b"
smpl 3 3 5 5 8 8
occupation = "a"
smpl @all
equation eq1.ls(cov=cr, crname=occupation) y c x1 x2
vector se = eq1.@stderrs
show se
' The same groups numbered give the same standard errors.
series occnum = (occupation = "b") + 2*(occupation = "c")
equation eq2.ls(cov=cr, crname=occnum) y c x1 x2
vector se2 = eq2.@stderrs
show se2
