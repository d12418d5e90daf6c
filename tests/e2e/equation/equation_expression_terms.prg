' Expressions as the dependent variable and as regressors of a list specification.
' Coefficients and the sum of squared residuals agree with numpy's lstsq on the same data.
wfcreate q 1990q1 1999q4
series x = @trend+1
series y = 2 + 0.5*log(x) + @sin(x)
equation e3.ls log(y) c log(x) @trend
= e3.@coefs(1)
= e3.@coefs(2)
= e3.@ssr
group g log(x) y/x d(x)
show g
