' Table cells take numbers and texts by element assignment; SAVE writes the table through a filter.
wfcreate u 5
table(2,2) t
t(1,1) = "name"
t(1,2) = "value"
t(2,1) = "third"
t(2,2) = 1/3
t(3,2) = -1234567.25
show t
t.save(t=csv) table_cells_save.csv
t.save(t=csv, f, r=b2:b3) table_cells_save_full.csv
text shown
shown.append(file) table_cells_save.csv
shown.append(file) table_cells_save_full.csv
show shown
shell rm -f table_cells_save.csv table_cells_save_full.csv
vector(2) v
t(1,1) = v
