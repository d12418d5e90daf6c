' A name cell of the file that names an existing series the command did not name stops the read
' (a program cannot ask before overwriting it)
wfcreate a 2000 2003
series gdp = 5
read(t=csv) readwrite_input.csv 2
