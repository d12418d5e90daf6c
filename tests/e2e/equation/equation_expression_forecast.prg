' Forecasts of expression equations: LOG(Y) fitted for Y with standard errors (those of LOG(Y)
' times the forecast), the expression itself with option d, a dynamic forecast of D(Y) that
' accumulates its own values, and a HAC covariance whose kernel weights are a workfile vector.
wfcreate(wf=eqexpr) u 10
series x = @trend + 1
series y = exp(0.5 + 0.15*x + 0.05*@sin(3*x))
equation eq1.ls log(y) = c(1) + c(2)*x
eq1.fit yf yse
eq1.fit(d) lyf lyse
show yf yse lyf lyse
equation eq2.ls d(y) = c(1) + c(2)*x
show eq2.forecast(forcsmpl="6 10", e) yd ydse
show yd ydse
vector(3) w
w(1) = 1
w(2) = 0.5
w(3) = 0.25
equation eq3.ls(cov=hac, covkern=user, covkernwgt=w) y c x
show eq3.coefcov
