' Commands that this build does not have are refused with a clear error
setmaxerrs 2
logmsg before
dbopen mydb
logmsg after
seterr "custom failure"
logmsg end
