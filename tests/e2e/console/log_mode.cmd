logmsg shown
logmode -logmsg
logmsg hidden
logmode +statusline
statusline working
logmode logmsg
statusline not shown
logmsg again
logmode wrong
clearerrs
mode quiet
mode loud
exit
logmsg not reached
