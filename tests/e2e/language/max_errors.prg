' Below the maximum an error is shown and counted, and the program goes on
setmaxerrs 3
logmsg one
scalar a = missing1
logmsg two
scalar b = missing2
logmsg three
scalar c = missing3
logmsg not reached
