' The database client is not part of this build
logmsg before
dbopen mydb
logmsg after
