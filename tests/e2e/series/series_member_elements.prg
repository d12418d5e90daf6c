' Elements of vector- and matrix-valued members inside series expressions.
wfcreate u 5
series x = @trend
series y = 1 + 2*x + @sin(x)
equation eq.ls y c x
series z = x*eq.@coefs(2)
= @elem(z, "2") - eq.@coefs(2)
series w = eq.@coefcov(1,2) + 0*x
= @elem(w, "1") - eq.@coefcov(1,2)
series bad = eq.@coefs(3)
