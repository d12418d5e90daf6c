' MAKEMAP numbers an alpha series' texts through a new value map
wfcreate u 4
alpha names = "b"
smpl 3 3
names = "a"
smpl 4 4
names = "c"
smpl @all
names.makemap num vm
= @sum(num)
= @elem(num, "3")
names.makemap(n) num2 vm2
= @elem(num2, "1")
= @elem(num2, "4")
num.map
num2.map vm
names.makemap num3
