' Seasonal adjustment needs quarterly or monthly data.
wfcreate a 1980 2010
series x = @trend + 1
x.seas(m) xsa
