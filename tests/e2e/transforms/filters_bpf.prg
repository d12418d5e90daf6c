' Band-pass filters of an annual series: the Baxter-King filter with its default periods (2 to 8)
' and lead/lag length 3 and its weights, the full-sample Christiano-Fitzgerald filter for a random
' walk with the non-cyclical part, and periods that a fixed-length Christiano-Fitzgerald filter
' cannot take.
wfcreate a 1981 2000
series y
y.fill 10.2, 12.1, 14.8, 11.0, 11.5, 13.4, 16.1, 12.2, 12.9, 14.6, 17.5, 13.1, 13.8, 15.9, 18.7, 14.4, 15.0, 17.2, 20.1, 15.3
y.bpf(w=bkw) yb
show bkw
y.bandpass(type=cfasym, i1, noncyc=yn) ycf
smpl 1981 1986
show yb ycf yn
smpl @all
y.bpf(type=cffix, low=-1, high=8) yh
