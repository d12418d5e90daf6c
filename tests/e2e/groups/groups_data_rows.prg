' Group procedures on rows: INSERTOBS, DELETEOBS and CLEAR move and clear numeric and alpha
' members alike; CLEAR stops at the last row but one; a bad row count is refused.
wfcreate u 10
series x = @trend
alpha s = @chr(97 + @trend)
group g x s
g.insertobs(4, @all) 2
show g
g.deleteobs(4, @all) 2
show g
x = @trend
s = "z"
g.clear(2, x:s) 20
show g
' The covariance of x and y(-1): 2.2217108097467073 (by N over rows 2..10)
series z = @trend^2
series y = @sin(@trend)
= @cov(z, y(-1))
g.insertobs(3, @all) abc
