' WFSAVE with ATTR adds heading rows for the attributes the series fill, under a first column
' naming them; ATTRC adds the conversion methods.
wfcreate a 2001 2003
series x = @trend + 1.5
x.label(d) Gross product
series y = 2 * @trend
wfsave(type=csv, attr) /tmp/tabrix_e2e_export_attr.csv
shell cat /tmp/tabrix_e2e_export_attr.csv
wfsave(type=csv, attrc, noid) /tmp/tabrix_e2e_export_attrc.csv
shell cat /tmp/tabrix_e2e_export_attrc.csv
shell rm -f /tmp/tabrix_e2e_export_attr.csv /tmp/tabrix_e2e_export_attrc.csv
