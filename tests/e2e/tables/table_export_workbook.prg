' A table object saved as a workbook, then updated in place: the second save writes from cell B2
' of another sheet and keeps the first; a mistyped mode is refused and leaves the file as it was;
' both sheets are read back.
setmaxerrs 2
wfcreate u 3
table(3,2) t
t(1,1) = "name"
t(1,2) = "value"
t(2,1) = "a"
t(2,2) = 1/3
t(3,1) = "b"
t(3,2) = -2.5
t.save(t=xlsx) table_export_book.xlsx
t.save(t=xlsx, mode=update) table_export_book.xlsx range=Second!B2
t.save(t=xlsx, mode=updat) table_export_book.xlsx range=Third!A1
= @tablenames("table_export_book.xlsx")
wfopen table_export_book.xlsx range=Sheet1
show name value
wfopen table_export_book.xlsx range=Second!B2
show name value
shell rm -f table_export_book.xlsx
