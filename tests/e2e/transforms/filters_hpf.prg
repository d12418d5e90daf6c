' The Hodrick-Prescott filter of an annual series: lambda given, the default lambda of annual
' data (100), the filter applied twice, and a sample too short to filter.
wfcreate a 1981 2000
series y
y.fill 10.2, 12.1, 14.8, 11.0, 11.5, 13.4, 16.1, 12.2, 12.9, 14.6, 17.5, 13.1, 13.8, 15.9, 18.7, 14.4, 15.0, 17.2, 20.1, 15.3
y.hpf(lambda=1600) yt @ yc
y.hpf yt100
y.hpf(lambda=1600, m=2) yt2 @ yc2
smpl 1981 1984
show yt yc yt100 yc2
smpl 1997 2000
show yt yc yt100 yc2
smpl 1981 1983
y.hpf ys
