' A command takes the options of its own table: another word stops it, named as written, and a
' value its table checks is refused; EXIT(now) does not end the session.
wfcreate u 5
series x = @trend
freeze(mode=x) x
freeze(t1, t2) x
freeze(mode=o, t1) x
= @isobject("t1")
sort(z) x
sort(d) x
rndseed(kind=mt) 1
spawn(t=soon) x
logsave(kind=rtf) x
wfstats(nohead)
delete(noerrs) x
genr(r, 1 3, 4 5) y = x
output(q) x
pagerefresh(all)
exit(now)
logmsg still here
