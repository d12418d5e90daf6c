' LOGMODE words with signs and commas; a lone sign is refused
setmaxerrs 4
logmode -logmsg
logmsg not shown
logmode error, +logmsg
logmsg shown again
logmode -program,+logmsg , -statusline
logmsg signs and commas mix
logmode +
!errs = @errorcount
logmsg errors so far: {!errs}
' SPAWN's letter options read their values ("t=" is the timeout)
spawn(t=5) true
logmsg spawn done
spawn(t=x) true
!errs = @errorcount
logmsg a timeout that is no number is an error too: {!errs}
wfcreate u 4
' A program cannot be asked for what SMPL lacks
smpl
!errs = @errorcount
logmsg errors so far: {!errs}
