' WFOPEN of text layouts. The values were checked against pandas (read_csv, with amount through
' to_numeric(errors="coerce")): quoted fields keep their commas and doubled quotes, NA, "." and
' empty fields are missing, a field that is no number is missing; unquoted fields lose their
' surrounding blanks, where pandas keeps them.
wfopen wfopen_layouts.csv
show name amount flag
' A file without a name row: the columns are numbered
wfopen wfopen_noheader.csv
show series01 series02
' The first row named as data by the table text
wfopen wfopen_noheader.csv colhead=0 names=(k, v)
show k v
