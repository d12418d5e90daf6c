' Series, groups and alpha series into matrix objects over a sample; sym and full forms
wfcreate u 5
series x = @trend + 1
series y = x * 10
smpl 2 2
x = na
smpl @all
group g x y
= @convert(x)
= @convertna(x)
= @convert(x, "3 5")
= @convert(g)
= @rows(@convertna(g, "1 3"))
alpha a = "t" + @str(@trend)
svector s = @convert(a, "2 3")
= s(1)
= s(2)
sym(2) sy
sy(1,1) = 2
sy(2,1) = 1
sy(2,2) = 3
= @explode(sy)
table(2,2) t
setcell(t, 1, 2, 4.5)
setcell(t, 2, 1, "cell", "r")
setcell(t, 2, 2, 1.25, 3)
