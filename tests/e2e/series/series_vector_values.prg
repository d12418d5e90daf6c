' A vector assigned from a series takes its values over the current sample
wfcreate u 6
series x = @trend * 2
smpl 3 3
x = na
smpl @all
smpl 2 5
vector v = x
show v
smpl @all
vector w = x
= @rows(w)
= @elem(x, "6")
