' The Wald test of an estimated equation: two linear restrictions (no t row), a nonlinear one
' (delta method with analytic derivatives), a chain of equalities, a repeated restriction whose
' variance is singular, the forwarded command on the current equation, a restriction that reads
' a series (evaluated at the first observation of the sample), and a restriction on a
' coefficient the equation does not have.
wfcreate u 20
series x
x.fill 1.2, 0.5, 2.3, 1.9, 3.1, 2.2, 2.8, 3.9, 3.1, 4.2, 3.7, 4.9, 4.1, 5.3, 4.8, 5.9, 5.2, 6.4, 5.7, 6.8
series z
z.fill 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4
series y
y.fill 4.1, 2.9, 5.8, 4.2, 7.0, 9.9, 5.1, 8.8, 7.9, 7.7, 8.2, 11.9, 11.8, 11.4, 12.6, 9.0, 8.3, 10.1, 13.2, 10.6
equation eq1.ls y c x z
freeze(w1) eq1.wald c(2)=1, c(3)=0.7
show w1
freeze(w2) eq1.wald c(2)*c(3)=0.75
show w2
freeze(w3) eq1.wald c(2)=c(3)+0.3=1
show w3
freeze(w4) eq1.wald c(2)=1, c(2)=1
show w4
wald c(2)=1
smpl 3 20
freeze(w5) eq1.wald c(2)*x=1
show w5
smpl @all
freeze(w6) eq1.wald c(4)=0
