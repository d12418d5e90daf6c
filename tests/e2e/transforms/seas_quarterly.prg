' Moving-average seasonal adjustment of a quarterly series that lacks its first and last two
' values: the working sample is 2000Q3 2005Q2. Without names the adjusted series is SALESSA;
' the factor series covers the whole page. Values checked against numpy (ratio: 2000Q3
' 116.8711622, 2005Q2 151.6186528) and statsmodels seasonal_decompose (difference factors
' 8.7421875, 22.3671875, -6.5703125, -24.5390625). Naming the series itself fails.
wfcreate q 2000q1 2005q4
series sales
sales.fill na, na, 112, 98, 130, 145, 120, 105, 139, 152, 126, 110, 147, 160, 133, 118, 151, 171, 140, 122, 160, 178, na, na
sales.seas(m)
show salessa
freeze(t1) sales.seas(a) sadd sfac
t1.deleterow(1) 1
show t1
show sfac
sales.seas(m) sales
