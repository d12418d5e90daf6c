' Under SETMAXERRS every error is shown as it happens: an unknown name in a series statistic
' without a workfile and a save that fails, and the run goes on until the maximum
setmaxerrs 4
= @mean(nosuch)
= @sum(nosuch * 2)
wfcreate u 3
wfsave nosuchfolder/kept.wf1
= 2
= missing
= 3
