' Formula series follow what they read, each after the formulas it reads; a cycle is refused
wfcreate u 4
series x = @trend + 1
' made in the reverse of their dependency order
series p
series q
series r
frml p = r + q
frml q = r + x
frml r = x * 2
x = 10
= @elem(p, "1")
= @elem(q, "2")
series m = 1
frml e = p - m
= @elem(e, "4")
' deleting an operand clears the formula, re-creating it brings it back
delete m
= @elem(e, "4")
series m = 5
= @elem(e, "4")
x = 1
= @elem(e, "1")
frml r = e + 1
