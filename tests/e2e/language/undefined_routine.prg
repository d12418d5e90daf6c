' Calling a subroutine that does not exist always stops the program
setmaxerrs 10
logmsg before
call nowhere(1)
logmsg after
