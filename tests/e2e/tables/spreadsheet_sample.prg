' The spreadsheet view of series and groups shows the observations of the workfile sample;
' panel rows are labelled by cross-section and date.
wfcreate m 2000m01 2000m12
series x = @trend + 1
alpha a = @datestr(@date, "Mon")
smpl 2000m05 2000m06
show x
smpl if x > 10
show x a
group g x x^2
freeze(t) g
show t
smpl @all
wfcreate(wf=pan) a 2000 2002 2
series y = @crossid*10 + @trend
show y
smpl if @crossid = 2
show y
