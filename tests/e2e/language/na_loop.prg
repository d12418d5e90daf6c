' A loop whose limit is NA stops with an error instead of running for ever
setmaxerrs 10
!limit = NA
for !i = 1 to !limit
  logmsg in loop
next
logmsg after
