' COPY between pages of one workfile: frequency conversion by date, links, and a match merge by
' identifier series. Quarterly 0..7 averages to 1.5 and 5.5 a year, sums to 6 and 22, last 3 and 7.
wfcreate(page=q) q 2000q1 2001q4
series x = @trend
pagecreate(page=a) a 2000 2001
copy q\x a\xa
copy(c=s) q\x a\xs
copy(c=l) q\x a\xl
copy(link) q\x a\xk
pageselect a
group g xa xs xl xk
show g
pagecreate(page=u1) u 6
series id = @mod(@trend, 3)
series v = @trend
pagecreate(page=u2) u 3
series id = @trend
copy u1\v u2\vm id id
copy(c=max) u1\v u2\vmax id id
group h id vm vmax
show h
copy u1\v u2\bad nosuch id
