' EXEC runs another program to its end and the caller goes on; an EXEC'd program that stops on an
' error stops the caller too.
wfcreate u 3
exec programs/times_ten 5
scalar k = b + 1
= k
exec programs/fails
= q
