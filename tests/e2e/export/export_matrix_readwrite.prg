' The READ and WRITE procedures of matrices: a CSV read into a matrix, written out and read back
' into a second one.
matrix(2,2) m
m.read(t=csv) import_matrix.csv
show m
m.write(t=csv) /tmp/tabrix_e2e_export_matrix.csv
shell cat /tmp/tabrix_e2e_export_matrix.csv
matrix(2,2) back
back.read(t=csv) /tmp/tabrix_e2e_export_matrix.csv
show back
shell rm -f /tmp/tabrix_e2e_export_matrix.csv
