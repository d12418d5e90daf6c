' Exponential smoothing of an annual series with forecasts after the data: single smoothing with
' alpha fixed, additive Holt-Winters with fixed parameters and cycle 4, and the multiplicative
' method on a series with a zero value.
wfcreate a 1981 2003
series y
y.fill 10.2, 12.1, 14.8, 11.0, 11.5, 13.4, 16.1, 12.2, 12.9, 14.6, 17.5, 13.1, 13.8, 15.9, 18.7, 14.4, 15.0, 17.2, 20.1, 15.3, na, na, na
freeze(t1) y.smooth(s, .3) ys
t1.deleterow(1) 1
show t1
freeze(t2) y.smooth(type=hwadd, alpha=.3, beta=.1, gamma=.2) ya 4
t2.deleterow(1) 1
show t2
smpl 1981 1983 1999 2003
show ys ya
smpl @all
series z = y
z(7) = 0
z.smooth(type=hwmult) zs 4
