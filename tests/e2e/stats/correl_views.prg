' The correlogram of a series, of its first difference, of a series with missing values, and
' of an equation's residuals and squared residuals. A lagged dependent variable is named in a
' note; beside another regressor it also marks the probabilities as possibly not valid. The date
' stamp row of each frozen table is deleted before it is shown. A constant series has no
' variation.
wfcreate u 30
series x
x.fill 1.2, 0.5, 2.3, 1.9, 3.1, 2.2, 2.8, 3.9, 3.1, 4.2, 3.7, 4.9, 4.1, 5.3, 4.8, 5.9, 5.2, 6.4, 5.7, 6.8, 6.1, 7.2, 6.9, 7.7, 7.1, 8.3, 7.9, 8.8, 8.2, 9.4
freeze(t1) x.correl(8)
t1.deleterow(1) 1
show t1
freeze(t2) x.correl(4, d=1)
t2.deleterow(1) 1
show t2
series xn = x
xn(4) = na
xn(11) = na
xn(12) = na
xn(18) = na
xn(26) = na
freeze(t3) xn.ident(6)
t3.deleterow(1) 1
show t3
series z
z.fill 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3, 2, 7
series y = 1 + 0.8*x + 0.5*z + @sin(@obsnum)
equation eq1.ls y c x z
freeze(t4) eq1.correl(4)
t4.deleterow(1) 1
show t4
freeze(t5) eq1.correlsq(3)
t5.deleterow(1) 1
show t5
equation eq2.ls y c y(-1) x
freeze(t6) eq2.correl(3)
t6.deleterow(1) 1
show t6
equation eq3.ls y c y(-1)
freeze(t7) eq3.correl(2)
t7.deleterow(1) 1
show t7
series k = 3
freeze(t8) k.correl
