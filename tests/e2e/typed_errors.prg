' Commands that this build does not have are refused with a clear error
setmaxerrs 2
logmsg before
wfcreate u 10
logmsg after
seterr "custom failure"
logmsg end
