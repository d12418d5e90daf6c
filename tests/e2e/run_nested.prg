' A program may not RUN another while it runs
logmsg outer
run run_nested
logmsg after
