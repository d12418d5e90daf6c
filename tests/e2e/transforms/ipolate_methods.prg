' Interpolation of the gaps of a series by every method. Values checked against numpy interp
' (linear, and on logs) and scipy: CubicSpline with natural ends, CubicHermiteSpline with the
' cardinal slopes (tension 0 and 0.5). Leading and trailing NA stay; with f=na the observations
' outside the sample are NA. An unknown type fails.
wfcreate u 9
series x
x.fill na, 2, na, 8, na, na, 3, na, 6
x.ipolate xl
x.ipolate(type=log) xg
x.ipolate(type=cb) xc
x.ipolate(type=cr) xr
x.ipolate(type=cs, tension=0.5) xt
smpl 2 7
x.interpolate(type=lcb, f=na) xn
smpl @all
group g x xl xg xc xr xt xn
show g
string r = xt.@remarks
show r
x.ipolate(type=bogus) xb
