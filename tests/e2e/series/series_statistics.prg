' Whole-object statistics of series follow the current sample and observation offsets
wfcreate u 6
series x = @trend
= @mean(x)
= @sum(x(-1))
smpl 3 6
= @mean(x)
= @obs(x)
= @quantile(x, 0.5)
= @mean(x * 2)
