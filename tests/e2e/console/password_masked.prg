' A failing database command never shows its password in the error message
dbopen(type=odbc, s=server, u=me, p=hunter2) mydb
