' @EXPAND over an alpha category whose texts hold blanks and double quotes: each text is compared
' as written, and the dummies add up to one in every row.
wfcreate u 4
alpha s = @recode(@trend < 2, "a" + @chr(34) + " + 1 + " + @chr(34), "c d")
group g @expand(s)
= g.@getlist
show g
