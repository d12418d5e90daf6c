' Categorical dummies from @EXPAND in groups and in regressions
wfcreate u 8
series g = @recode(@trend < 3, 1, @recode(@trend < 5, 2, 3))
series x = @trend + 1
alpha s = @recode(@trend < 4, "m", "f")
group dums @expand(g, @dropfirst)
= dums.@getlist
group dx x*@expand(s)
= dx.@getlist
group both @expand(g, s, @drop(2, *))
= both.@getlist
group sub @expand(g, "1 4")
= sub.@getlist
' Group means against the last group: 7 - 2 and 7 - 4.5
equation eq.ls x c @expand(g, @droplast)
= eq.@coefs
