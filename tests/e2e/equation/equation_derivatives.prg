' Derivative and gradient views of least-squares equations and the series the procedures make.
wfcreate u 8
series x = @trend + 1
series y = 1 + 2*x + @sin(3*x)
equation e1.ls y c x
show e1.derivs
show e1.grads(t)
e1.makederivs(n=dd) d1
show dd
equation e2.nls y = c(1) + c(2)*x^c(3)
show e2.derivs
show e2.grads(t, g)
