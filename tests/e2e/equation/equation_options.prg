' The options of LS, NLS and TSLS, and of an equation's methods, are checked against the table of
' the words each takes: an unknown word, or a value outside a key's choices, stops the command
' naming it, and nothing changes (a declared equation is not kept, RESID keeps its values). The
' words the design gives these commands are taken, in any letter case.
setmaxerrs 10
wfcreate(wf=eqopt) u 8
series x = @trend
series y = 1 + 2*x + @sin(3*x)
series z = @cos(x) + 0.3*x
equation eq1.ls y c x
scalar r0 = @elem(resid, "1")
ls(bogus) y c x
= @lasterrstr
ls(cov=whitee) y c x
= @lasterrstr
nls(optmethod=simplex) y = c(1) + c(2)*x
= @lasterrstr
tsls(indicator) y c x @ c z
= @lasterrstr
equation e.ls(bogus) y c x
= @lasterrstr
= @isobject("e")
eq1.ls(wtype=none, w=x) y c x
= @lasterrstr
eq1.forecast(bogus) yf
= @lasterrstr
= @elem(resid, "1") - r0
show eq1.represent
equation eq2.ls(COV=HAC, covkernel=parzen, covband=3, NODF, prompt, p) y c x
show eq2.coefcov
= eq2.@options
equation eq3.tsls(nocinst, noexinst, cov=white) y c x @ c z
show eq3.coefcov
