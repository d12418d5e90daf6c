' WFSAVE with ATTR adds heading rows for the attributes the series fill, under a first column
' naming them; ATTRC adds the conversion methods.
wfcreate a 2001 2003
series x = @trend + 1.5
x.label(d) Gross product
series y = 2 * @trend
wfsave(type=csv, attr) export_attr.csv
shell cat export_attr.csv
wfsave(type=csv, attrc, noid) export_attrc.csv
shell cat export_attrc.csv
