' Text views lay out columns by display width: a name with accented letters (two bytes each) or
' wide characters (two columns each) does not shift the columns after it. Text, Markdown, LaTeX,
' log and redirected text files end their lines with a line feed; CSV keeps CR LF.
shell rm -rf line-ends
shell mkdir -p line-ends
wfcreate u 3
series gdp = @trend*1000 + 1.5
alpha city = "Zürich"
city(2) = "東京"
city(3) = "Bern"
show city gdp
table t
t(1,1) = "Zürich"
t(1,2) = 12
t(2,1) = "東京"
t(2,2) = 3
t(3,1) = "Bern"
t(3,2) = 4
show t
t.save(t=txt) line-ends/table.txt
t.save(t=md) line-ends/table.md
t.save(t=tex) line-ends/table.tex
t.save(t=csv) line-ends/table.csv
text notes
notes.append first line
notes.append second line
notes.save line-ends/notes.txt
output(t) line-ends/printed
print gdp
output off
logmsg a message
logsave line-ends/messages
shell /usr/bin/python3 -c "import glob; [print(f, open(f, 'rb').read().count(b'\r'), open(f, 'rb').read().count(b'\n')) for f in sorted(glob.glob('line-ends/*'))]"
shell rm -rf line-ends
