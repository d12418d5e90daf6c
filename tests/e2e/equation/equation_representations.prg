' The representations view writes each expression regressor as one factor, in the estimation
' equation and in the substituted coefficients alike: @expand dummies and powers in parentheses,
' names and lagged names as they are.
wfcreate u 12
series x = @sqrt(@trend + 1) + @cos(@trend)
series grp = @mod(@trend, 2)
series y = 1 + 0.5*x - 2*grp + 0.1*x^2 + @sin(x)
equation eq.ls y c x x(-1) x^2 @expand(grp, @droplast)
show eq.represent
