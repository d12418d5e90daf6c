' Interpolation needs an unbroken sample: an IF condition that drops observations in the
' middle fails.
wfcreate u 6
series x
x.fill 1, na, 3, na, 5, 6
smpl if @obsnum <> 3
x.ipolate y
