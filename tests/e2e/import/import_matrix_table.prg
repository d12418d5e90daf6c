' IMPORTMAT, IMPORTSVEC and IMPORTTBL: a file's block as a matrix, an svector or a table
setmaxerrs 20
wfcreate u 3
' Numbers into a matrix, NA kept; a text column cannot go into a matrix
importmat(name=m) import_update.csv @keep year gdp pop
show m
importmat(name=bad) import_update.csv
= @lasterrstr
= @isobject("bad")
importsvec(name=sv) import_update.csv @keep country
show sv
importtbl(name=tb) import_update.csv
show tb
' An existing name needs mode=o
!before = @errorcount
importtbl(name=tb) import_update.csv @keep country
= @lasterrstr
= @errorcount - !before
importtbl(name=tb, mode=o) import_update.csv @keep country
= @errorcount - !before
show tb
' Without a name the result is shown only
importtbl import_update.csv @keep gdp
' Errors of the options and the file
importmat(type=stata) import_update.csv
= @lasterrstr
importmat(mode=x) import_update.csv
= @lasterrstr
importmat(name=m3, page=nopage) import_update.csv
= @lasterrstr
importmat nofile.csv
= @lasterrstr
importmat
= @lasterrstr
