' A program may not RUN itself again while it runs
logmsg outer
run run_nested
logmsg after
