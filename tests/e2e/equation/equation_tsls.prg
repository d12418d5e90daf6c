' Two-stage least squares with instruments after @, a HAC covariance with an automatic
' (Andrews) bandwidth and VAR(1) pre-whitening, frequency weights and a PDL term. An
' under-identified TSLS fails with error 76 and leaves EQ1 as it was.
setmaxerrs 3
wfcreate(wf=eqtsls) u 12
series x = @trend + @sin(@trend)
series z1 = @trend
series z2 = @cos(@trend) + 0.3*@trend
series y = 1 + 1.5*x + @sin(2*@trend)
series f = 1 + @mod(@trend, 3)
equation eq1.tsls y c x @ c z1 z2
show eq1.represent
show eq1.coefcov
scalar r2 = eq1.@r2
show r2
eq1.tsls y c x z2 @ z1
show eq1.coefcov
equation eq2.ls(cov=hac, covbw=andrews, covlag=1) y c x
show eq2.coefcov
equation eq3.ls(fwgt=f) y c x
show eq3.coefcov
equation eq4.ls y c pdl(x, 4, 2)
show eq4.represent
