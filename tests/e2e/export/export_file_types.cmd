' A file is what its name says or the save fails: WRITE, and the saves of tables, spools and text
' objects, refuse names of formats they do not write and types their names contradict; a spool
' or a text named .htm becomes a web page
wfcreate a 2000 2003
series x = @trend + 0.5
freeze(tb) x.sheet
text notes
notes.append x & y < z
spool sp
sp.append tb notes
write export_types.xlsx x
write export_types.htm x
write(t=txt) export_types.xls x
write(t=xls) export_types.txt x
write export_types.xls x
tb.save(t=csv) export_types_table.xlsx
tb.save export_types_table.xls
tb.save export_types_table.htm
sp.save export_types_spool.htm
sp.save export_types_spool.xlsx
sp.save(t=csv) export_types_spool.txt
sp.save export_types_spool.rtf
notes.save export_types_notes.htm
notes.save(t=md) export_types_notes.txt
notes.save export_types_notes.xlsx
shell sh -c "ls export_types*"
shell sh -c "head -c 8 export_types.xls | od -An -tx1"
shell grep -c "<td" export_types_table.htm export_types_spool.htm
shell grep -c "x &amp; y &lt; z" export_types_spool.htm export_types_notes.htm
shell sh -c "head -c 6 export_types_spool.rtf; echo"
