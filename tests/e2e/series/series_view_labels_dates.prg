' Spreadsheet views show values as stored: a series with a date format shows its dates, a series
' with a value map its labels (a lagged member too), an alpha series the labels of its texts; a
' value the map has no label for stays a number. The table a view freezes into shows the same.
wfopen export_date_columns.csv
show date x
freeze(tdates) date x
show tdates
wfcreate u 4
series code = @trend
code(4) = na
valmap vm
vm.append 0 zero 1 one
vm.setmissing missing
code.map vm
alpha kind = "m"
kind(2) = "f"
valmap km
km.append m male
kind.map km
show code
group g code code(-1) kind
show g
freeze(tg) g
show tg
