' OUTPUT(R), OUTPUT(X) and OUTPUT(M) send printed views into one RTF, LaTeX or Markdown document:
' a second print continues the document (one header, one end), graphs become pictures. Python
' checks the structure of each file.
shell rm -rf /tmp/tabrix-e2e-output-docs
shell mkdir -p /tmp/tabrix-e2e-output-docs
wfcreate u 5
series x = @trend
series y = 2*x + @sin(x)
freeze(tb) y
freeze(gr) y.line
text tx
tx.append First line
output(r) /tmp/tabrix-e2e-output-docs/log
print tb
print gr
output(r) /tmp/tabrix-e2e-output-docs/log
print tx
output(x) /tmp/tabrix-e2e-output-docs/doc
print tb
print gr
output(m) /tmp/tabrix-e2e-output-docs/notes
print tb
print tx
output off
shell /usr/bin/python3 -c "r = open('/tmp/tabrix-e2e-output-docs/log.rtf').read(); print('rtf', r.count('{\\rtf1'), r.count('\\pict'), r.count('{') - r.count('\\{') == r.count('}') - r.count('\\}'), 'First line' in r)"
shell /usr/bin/python3 -c "t = open('/tmp/tabrix-e2e-output-docs/doc.tex').read(); print('tex', t.count('\\begin{document}'), t.count('\\end{document}'), t.count('\\begin{tabular}'), t.count('\\begin{figure}'))"
shell /usr/bin/python3 -c "m = open('/tmp/tabrix-e2e-output-docs/notes.md').read(); print('md', m.count('|:---'), m.count('First line'), m.count(chr(96) * 3))"
shell rm -rf /tmp/tabrix-e2e-output-docs
