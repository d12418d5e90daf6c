' Arguments by reference, local subroutines, recursion, RETURN from inside loops
subroutine bump(scalar !v, string %t)
  !v = !v + 1
  %t = %t + "+"
endsub

subroutine local fact(scalar !k, scalar !result)
  if !k <= 1 then
    !result = 1
    return
  endif
  !sub = 0
  call fact(!k - 1, !sub)
  !result = !k * !sub
endsub

subroutine local hidden(scalar !q)
  !a = 99
  logmsg inside hidden a = {!a} q = {!q}
endsub

subroutine find(scalar !target, scalar !found)
  for !i = 1 to 10
    for !j = 1 to 10
      if !i * !j = !target then
        !found = 10 * !i + !j
        return
      endif
    next
  next
endsub

!a = 1
%s = "s"
call bump(!a, %s)
call bump(!a, %s)
logmsg a = {!a} s = {%s}
!f = 0
call fact(5, !f)
logmsg 5! = {!f}
call hidden(7)
logmsg outside a = {!a}
!where = 0
call find(12, !where)
logmsg 12 first at {!where}
