' Least squares on a workfile page: estimate, show the representations and the covariance,
' forecast with standard errors and the evaluation table, then save and reopen the workfile
' and find the estimates again. A failed estimation (collinear regressors) leaves EQ1 as it was.
setmaxerrs 5
shell mkdir -p eq
%file = "eq/eqls"
wfcreate(wf=eqls) u 8
series x = @trend
series y = 1 + 2*x + @sin(3*x)
equation eq1.ls y c x
show eq1.represent
show eq1.coefcov
show eq1.fit(e) yf yse
show eq1.resids(t)
equation eq2.ls(cov=hc, hctype=hc3) y c x
show eq2.coefcov
eq1.ls y c x x
eq1.forecast y
wfsave {%file}
wfclose
wfopen {%file}
show eq1.represent
show eq2.coefcov
