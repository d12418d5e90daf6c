' RUN from inside a program runs the other program and ends the caller.
wfcreate u 3
= 1
run programs/times_ten.prg 7
= 99
