' IF/ELSE, FOR with steps, WHILE, GOTO and STOP
scalar x = 5
if x > 3 then
  logmsg x is more than 3
  if x > 10 then
    logmsg x is more than 10
  else
    logmsg x is at most 10
  endif
else
  logmsg x is at most 3
endif
for !i = 10 to 1 step -4
  logmsg down {!i}
next
for !i = 3 to 1
  logmsg never runs
next
logmsg after empty loop i = {!i}
!n = 1
while !n < 100
  !n = !n * 3
wend
logmsg n = {!n}
goto skip
logmsg skipped
:skip
logmsg jumped
stop
logmsg after stop
