' Forecast accuracy of two series and the relative difference norm (values checked with numpy)
wfcreate u 5
series y = @trend + 1
series f = y + (@trend = 1) * 0.5 - (@trend = 3)
= @rmse(f, y)
= @mae(f, y)
= @mse(f, y)
= @mape(f, y)
= @theil(f, y)
= @theil2(f, y)
vector(2) a
a(1) = 1
a(2) = 2
vector(2) b
b(1) = 1
b(2) = 2.2
= @diffnorm(a, b)
= @diffnorm(a, b, 10)
