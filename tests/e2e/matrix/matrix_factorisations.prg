' Factorisations as functions: LU with its pivots (hand-computed), QR and SVD sizes and values
' checked with numpy, the sweep against the inverse and the regression table against least squares
matrix(2,2) a
a(1,1) = 1
a(1,2) = 2
a(2,1) = 3
a(2,2) = 4
matrix l
matrix u
matrix p = @lu(a, l, u)
= p
= l
= u
= @sweep(@sweep(a, 1, 1), 2, 2)
vector w
matrix v
matrix uu = @svd(a, w, v)
= @rows(uu)
= @round(w * 1000000) / 1000000
matrix r
matrix q = @qr(a, r)
= @round(@abs(r) * 1000000) / 1000000
matrix(5,2) x
x(1,1) = 1
x(2,1) = 3
x(3,1) = 2
x(4,1) = 5
x(5,1) = 4
x(1,2) = 1
x(2,2) = 2
x(3,2) = 3
x(4,2) = 4
x(5,2) = 5
vector e
matrix t = @regress(x, e)
= @round(t * 1000000) / 1000000
= @rows(e)
= @polyroots("2, -1")
