' OUTPUT(R), OUTPUT(X) and OUTPUT(M) send printed views into one RTF, LaTeX or Markdown document:
' a second print continues the document (one header, one end), graphs become pictures. Python
' checks the structure of each file.
shell mkdir -p output-docs
wfcreate u 5
series x = @trend
series y = 2*x + @sin(x)
freeze(tb) y
freeze(gr) y.line
text tx
tx.append First line
output(r) output-docs/log
print tb
print gr
output(r) output-docs/log
print tx
output(x) output-docs/doc
print tb
print gr
output(m) output-docs/notes
print tb
print tx
output off
shell /usr/bin/python3 -c "r = open('output-docs/log.rtf').read(); print('rtf', r.count('{\\rtf1'), r.count('\\pict'), r.count('{') - r.count('\\{') == r.count('}') - r.count('\\}'), 'First line' in r)"
shell /usr/bin/python3 -c "t = open('output-docs/doc.tex').read(); print('tex', t.count('\\begin{document}'), t.count('\\end{document}'), t.count('\\begin{tabular}'), t.count('\\begin{figure}'))"
shell /usr/bin/python3 -c "m = open('output-docs/notes.md').read(); print('md', m.count('|:---'), m.count('First line'), m.count(chr(96) * 3))"
