' READ and WRITE: a CSV read into named and counted series, written back as text and worksheets
' and read again; the file names keep their case
shell mkdir -p rw
wfcreate a 2000 2003
read(t=csv) readwrite_input.csv 3
show year gdp
read readwrite_input.csv y g t $
= t
%dir = "rw/"
write(t=csv) {%dir}Out.csv gdp t
shell cat rw/Out.csv
write(dates) {%dir}Out.txt gdp
shell cat rw/Out.txt
write(t=xls) {%dir}Book gdp year
write(t=wk1) {%dir}Book gdp year
write(t=wk3) {%dir}Book gdp year
read(t=xls) {%dir}Book.xls x1 z1
read {%dir}Book.wk1 x2 z2
read {%dir}Book.wk3 x3 z3
show x1 x2 x3 z3
smpl 2001 2002
read(t=csv) {%dir}Out.csv x1
smpl @all
= x1
