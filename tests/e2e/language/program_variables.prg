' String and numeric program variables and brace substitution
%first = "Tabrix"
%second = %first + " program"
logmsg {%second}
!x = 2.5
!y = !x * 4
logmsg y = {!y}
for !i = 1 to 3
  scalar v{!i} = !i * !i
next
logmsg squares {v1} {v2} {v3}
%name = "v2"
logmsg by name {{%name}}
string greeting = "hello"
logmsg {greeting} world
%w = "v3"
scalar total = {%w} + v1
logmsg total = {total}
!big = 1/3
logmsg third = {!big}
logmsg arguments given: {%0}
