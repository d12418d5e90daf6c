' WINCLOSE in the terminal: a workfile's window is the workfile; objects have no window
setmaxerrs 10
wfcreate(wf=one) u 3
series x = 1
winclose x
= @wfname
winclose @obj @prg @db one.prg
= @wfname
wfcreate(wf=two) u 2
wfcreate(wf=three) u 2
winclose two.wf1
= @wfname
winclose "three"
= @wfname
wfcreate(wf=four) u 2
winclose @wf
winclose nothing
= @errorcount
wfcreate u 2
= @wfname
