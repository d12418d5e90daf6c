' A Stata file written by pandas whose column "size" carries value labels: the labels become
' the rows of a value map of the new page, and the series shows its labels.
wfopen import_labels.dta
show size
show size01
