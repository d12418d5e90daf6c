' Workfile commands come with the application commands
logmsg before
wfcreate u 10
logmsg after
