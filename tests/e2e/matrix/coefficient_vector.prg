' Every page has its coefficient vector C of 751 elements, which commands may set.
wfcreate u 5
c(2) = 7
= c(2)
= @rows(c)
= c.@rows
