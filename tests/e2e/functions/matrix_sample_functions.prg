' Trend, trimmed-mean and forecast functions of series over a sample argument (values checked
' with numpy; the trimmed mean by hand: 0.4 (3 + 13) + 5 + 7 + 9 + 13 over 8 - 3.2)
wfcreate u 8
series y = @trend * 2 + 1
series f = y + (@trend = 5) * 2
= @round(@trendcoef(y) * 1e9) / 1e9
= @round(@intercept(y, "3 8") * 1e9) / 1e9
= @round(@trendcoef(f, "1 5") * 1e9) / 1e9
= @round(@trmean(f, 20) * 1e9) / 1e9
= @trmean(f, 20, "1 5")
= @rmse(f, y)
= @rmse(f, y, "1 5")
= @mae(f, y, "5 8")
