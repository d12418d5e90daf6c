' A constant series has statistics (a zero standard deviation, no skewness or kurtosis) but no
' histogram: the view stops with "Data have zero variance".
wfcreate u 5
series k = 2
freeze(tk) k.stats
tk.deleterow(1) 1
show tk
show k.hist
