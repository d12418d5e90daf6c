' PARAM gives coefficients their values: element n of C, or of a named coefficient vector.
wfcreate u 5
param c(1) 0.5 c(2) 2
= c(1) + c(2)
coef(3) b
param b(3) -1.25
= b(3)
param c(800) 1
