' Object commands typed without a command word show their views; DO runs them silently. The
' current equation stays the one last estimated while other objects are shown, until it goes.
wfcreate u 6
series x = @trend
series y = 1 + 2*x + @sin(x)
equation eq1.ls y c x
eq1.resids(t)
do eq1.resids(t)
x.label(d) Trend
show x
resids(t)
delete eq1
resids(t)
