' Ratio-to-moving-average adjustment of four years of monthly data, the least the method takes.
' Factors checked against a numpy computation of the centred 2x12 moving averages: January
' 0.9977322 ... December 0.94939, multiplying to 1; the first adjusted value 103.2341127,
' the last 137.8780083.
wfcreate m 2010m1 2013m12
series y
y.fill 103, 108.7, 111.3, 111.7, 110.9, 109.3, 106.7, 102.6, 97.9, 94.5, 94.9, 100.1, 108.9, 118.3, 124.6, 125.9, 122.5, 116.9, 111.7, 108.5, 107.5, 107.8, 109.1, 111.7, 116.5, 123.3, 130.5, 135.5, 135.8, 131.1, 123.3, 116.1, 112.5, 113.7, 118.7, 125, 130.7, 134.9, 138.1, 140.5, 141.7, 140.7, 136.6, 130.3, 124.1, 121.3, 123.7, 130.9
freeze(tab) y.seas(m) yadj yfac
tab.deleterow(1) 1
show tab
show yadj
