' Series procedures change values in place: ADJUST, FILL, INSERTOBS, DELETEOBS, CLEAR, SETCONVERT, SORT
wfcreate u 6
series x = @trend + 1
x.adjust = 0 @ 2 3
= @sum(x)
' The % change at 5 becomes 35; observation 6 keeps its 20% change
x.adjust +% 10 @ 5 5
= @elem(x, "5")
= @elem(x, "6")
x.fill(o=4) 7, 8, 9
= @elem(x, "4") + @elem(x, "5")
x.insertobs(2) 1
= @elem(x, "3")
= @obs(x)
x.setconvert sum\linear
x.clear(5) 2
= @obs(x)
x.deleteobs(1) 1
= @elem(x, "2")
x.sort(-obs)
