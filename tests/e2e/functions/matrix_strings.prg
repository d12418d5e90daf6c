' Text, word-list, search and annuity functions in programs (values by hand; the present value
' is 100 (1 - 1.1^-10) / 0.1)
string s = "alpha beta gamma"
= @wcount(s)
= @word(s, 2)
= @left(s, 5)
= @mid(s, 7, 4)
= @instr(s, "a", 1, 3)
= @wkeep(s, "b* g*")
= @upper(@wright(s, 1))
= @inlist("beta", s)
= @between(5, 1, 9)
svector w = @wsplit(s)
= w(3)
= @wjoin(w, ",")
= @round(@pv(0.1, 10, 100) * 1e6) / 1e6
= @fv(0, 10, 5, 100)
