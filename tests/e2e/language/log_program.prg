' LOGMODE program: a program's command lines go into the program log and are shown
logmode +program
logmsg start
scalar a = 2
logmsg value {a}
logmode -program
logmsg quiet again
