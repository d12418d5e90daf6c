' A dynamic forecast of a list specification whose lagged dependent variable sits inside a
' function: LOG(CONSUMPTION(-1)) takes the forecast path, as in the same equation written with
' "=", and a static fit takes the actual values; the same with a plain dependent variable.
wfcreate(wf=eqlistdyn) u 12
series dpi = 100*exp(0.02*@trend) + 3*@sin(@trend)
series consumption = 0.8*dpi + 2*@sin(5*@trend)
equation eq1.ls log(consumption) c log(consumption(-1)) log(dpi)
equation eq1e.ls log(consumption) = c(1) + c(2)*log(consumption(-1)) + c(3)*log(dpi)
smpl 5 12
eq1.forecast yd
eq1e.forecast yde
eq1.fit ys
' By hand: the recursion from the actual value before the forecast sample.
smpl 4 4
series hand = consumption
smpl 5 12
hand = exp(eq1.@coefs(1) + eq1.@coefs(2)*log(hand(-1)) + eq1.@coefs(3)*log(dpi))
smpl @all
group g consumption yd yde hand ys
show g
equation eq2.ls consumption c log(consumption(-1)) dpi
equation eq2e.ls consumption = c(1) + c(2)*log(consumption(-1)) + c(3)*dpi
smpl 5 12
eq2.forecast zd
eq2e.forecast zde
smpl 4 4
series hand2 = consumption
smpl 5 12
hand2 = eq2.@coefs(1) + eq2.@coefs(2)*log(hand2(-1)) + eq2.@coefs(3)*dpi
smpl @all
group g2 consumption zd zde hand2
show g2
