wfcreate u 4
series x = @trend
series y = x*2
group g x y
show g
group g y
show g
sample s1 2 3
show s1
sample
show smpl1
new table(2,3) t
show t
new coef(3) b
show b
valmap vm
show vm
scalar s = 2.5
show s
string str = "text"
show str
table(3,2) tb
show tb
scalar n = 2
