' Word lists of object names, free names, the listing of matrix_listing_files, the words of its
' text files, the value combinations of series, and the sheets and pages that data files hold
wfcreate u 4
series x1
series x2
series y
scalar sc
= @wflookup("x*")
= @wflookup("*", "scalar")
= @getnextname("zz")
' value combinations: A is 1 1 1 0 at observations 1-4, S is k0 k1 k0 k1
series a = @trend < 3
alpha s = "k" + @str(@mod(@trend, 2))
= @wexpand(a, s, "1 4")
= @wdir("matrix_listing_files/*.prg")
= @wdir("matrix_listing_files", "d")
= @wdir("matrix_listing_files", "fd")
= @wread("matrix_listing_files/words.csv")
= @wread("matrix_listing_files/tabs.txt")
= @wread("matrix_listing_files/words.csv", " ")
= @tablenames("wfopen_sheet.xlsx")
pagecreate(page=second) u 2
wfsave matrix_listing_pages.wf1
= @tablenames("matrix_listing_pages.wf1")
shell rm -f matrix_listing_pages.wf1
