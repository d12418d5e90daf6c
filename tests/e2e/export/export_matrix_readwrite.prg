' The READ and WRITE procedures of matrices: a CSV read into a matrix, written out and read back
' into a second one.
matrix(2,2) m
m.read(t=csv) import_matrix.csv
show m
m.write(t=csv) export_matrix.csv
shell cat export_matrix.csv
matrix(2,2) back
back.read(t=csv) export_matrix.csv
show back
