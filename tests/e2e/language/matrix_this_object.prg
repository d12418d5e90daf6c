' The object that "_THIS" names is the one the last object command ran on; the timers report
' nothing before their first start
= @getthistype
= @active
= @toc
wfcreate u 3
= @getthistype
matrix(2, 2) m = 1
m(2, 1) = 3
m.label(d) A square
= @getthistype
= @active
= _this(2, 1)
series s = @trend
s.label(d) A trend
= @getthistype
= @active
' TOC1 before TIC1 has no start either, and after TIC the elapsed time is never negative
toc
toc1
tic
!t = @toc
= !t >= 0 and !t < 60
