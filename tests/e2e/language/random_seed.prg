' The same seed gives the same draws; another generator kind and seed gives others.
wfcreate u 50
rndseed 12345
series x = rnd
rndseed 12345
series y = rnd
= @sum(x) - @sum(y)
rndseed(type=mt) 7
series z = rnd
= @sum(x) = @sum(z)
= @min(x) >= 0 and @max(x) < 1
