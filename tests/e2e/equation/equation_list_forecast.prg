' Forecasts of list specifications whose dependent variable is an expression: the series inside
' the expression is forecast (option d: the expression itself), as for the same equation written
' with "="; a dynamic forecast of D(CONSUMPTION) accumulates from the last actual value before
' the forecast sample (the first observation has no lag and stays NA).
wfcreate(wf=eqlistfc) u 12
series dpi = 100*exp(0.02*@trend) + 3*@sin(@trend)
series tbill = 5 + @cos(2*@trend)
series consumption = 0.8*dpi - 0.5*tbill + 2*@sin(5*@trend)
equation eq1.ls log(consumption) c log(dpi) tbill
equation eq1e.ls log(consumption) = c(1) + c(2)*log(dpi) + c(3)*tbill
eq1.fit yf yse
eq1e.fit yfe ysee
eq1.fit(d) lyf
' By hand: exp of the fitted logarithm.
series hand1 = exp(eq1.@coefs(1) + eq1.@coefs(2)*log(dpi) + eq1.@coefs(3)*tbill)
group g1 consumption yf yfe hand1 lyf yse
show g1
equation eq2.ls d(consumption) c d(dpi)
equation eq2e.ls d(consumption) = c(1) + c(2)*d(dpi)
eq2.fit df
eq2.forecast dd
eq2e.forecast dde
' By hand: the last actual value plus the fitted differences.
smpl 1 1
series hand2 = consumption
smpl 2 12
hand2 = hand2(-1) + eq2.@coefs(1) + eq2.@coefs(2)*d(dpi)
smpl @all
group g2 consumption df dd dde hand2
show g2
