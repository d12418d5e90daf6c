' Built-in matrix functions checked by hand and against closed forms
matrix(2,2) a
a(1,1) = 4
a(1,2) = 7
a(2,1) = 2
a(2,2) = 6
= @inverse(a)
= @det(a)
= @trace(a)
vector(4) v
v(1) = 3
v(2) = 1
v(3) = 4
v(4) = 2
= @mean(v)
= @sum(v)
= @max(v)
= @imin(v)
= @quantile(v, 0.5)
scalar s = @mean(a)
= s
= @cnorm(1.96)
= @cnorm(0)
= @csum(a)
= @abs(-2.5)
= @exp(0)
