' The first error stops a program (maximum 1), naming the line
logmsg before
matrix(2,2) m
m(3,1) = 1
logmsg after
