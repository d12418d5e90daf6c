' SHELL and SPAWN options: expected exit codes, no wait, hidden capture
shell(exit=3) sh -c "exit 3"
shell(t=0) true
spawn(h) sh -c "echo captured"
spawn(h, e=2) sh -c "exit 2"
logmsg before failure
shell sh -c "echo to err >&2; exit 1"
logmsg not reached
