' EXITLOOP leaves the innermost loop only
for !i = 1 to 3
  for !j = 1 to 5
    if !j > !i then
      exitloop
    endif
    logmsg {!i},{!j}
  next
next
!n = 0
while 1
  !n = !n + 1
  for %w a b stop c
    if %w = "stop" then
      exitloop
    endif
    logmsg word {%w}
  next
  if !n = 2 then
    exitloop
  endif
wend
logmsg n = {!n}
