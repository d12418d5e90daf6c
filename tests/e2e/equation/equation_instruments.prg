' Instruments beyond plain series: the J-statistic of the overidentifying restrictions and the
' instrument rank, @EXPAND dummies and PDL(*) among the instruments, two-stage least squares of
' an expression (linear in its coefficients, so equal to the list fit of EQ1) and a HAC
' covariance with a Tukey-Hanning kernel. Daniell has no automatic bandwidth: that estimation
' fails with 1916.
wfcreate(wf=eqinst) u 12
series x = @trend + @sin(@trend)
series z1 = @trend
series z2 = @cos(@trend) + 0.3*@trend
series g = 1 + @mod(@trend, 3)
series y = 1 + 1.5*x + @sin(2*@trend)
equation eq1.tsls y c x @ c z1 z2
scalar j = eq1.@jstat
show j
scalar jp = eq1.@jprob
show jp
scalar r = eq1.@instrank
show r
equation eq2.tsls y c x @ z1 @expand(g)
show eq2.coefcov
scalar r2 = eq2.@instrank
show r2
equation eq3.tsls y c pdl(x, 3, 1) @ pdl(*)
show eq3.coefcov
equation eq3b.ls y c pdl(x, 3, 1)
show eq3b.coefcov
equation eq4.ls(cov=hac, covkern=thann, covbw=3) y c x
show eq4.coefcov
equation eq6.tsls y = c(1) + c(2)*x @ z1 z2
show eq6.coefcov
scalar j6 = eq6.@jstat
show j6
equation eq5.ls(cov=hac, covkern=daniell, covbw=andrews) y c x
