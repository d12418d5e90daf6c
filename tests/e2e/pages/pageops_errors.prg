' Restructuring by identifiers that do not identify the observations stops the program
wfcreate u 4
series firm = 1 + (@trend >= 2)
series x = @trend
pagestruct(createid) firm
= @max(cellid)
pagestruct(none)
pagestruct firm
