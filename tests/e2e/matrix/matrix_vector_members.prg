' Members given a vector of positions or an svector of labels pick those rows or columns in order
wfcreate u 3
matrix(3,3) m
m(1,1) = 1
m(2,2) = 5
m(3,1) = 7
m(1,3) = 2
vector(2) idx
idx(1) = 3
idx(2) = 1
= m.@row(idx)
= m.@col(idx)
= m.@sub(idx, idx)
= m.@droprow(idx)
svector(2) names
names(1) = "C3"
names(2) = "C2"
= m.@col(names)
idx(2) = na
= m.@row(idx)
