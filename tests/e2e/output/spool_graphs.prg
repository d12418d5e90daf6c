' A spool of a graph, a text object and a second graph saved in every format: the RTF embeds two
' enhanced metafiles, LaTeX and Markdown write companion pictures named after the document, PDF
' draws the graphs on its pages (one member per page in INDIVIDUAL mode), text and CSV write the
' text's lines
shell rm -rf /tmp/tabrix-e2e-spool-graphs
shell mkdir -p /tmp/tabrix-e2e-spool-graphs
wfcreate a 1990 2010
series y = @trend + 3*@sin(@trend/2)
freeze(gr) y.line
freeze(gr2) y.bar
text notes
notes.append Notes on the graphs
notes.append second line
spool sp
sp.append gr notes gr2
sp.save(t=rtf) /tmp/tabrix-e2e-spool-graphs/sp
shell grep -c "pict.emfblip" /tmp/tabrix-e2e-spool-graphs/sp.rtf
shell grep -c "Notes on the graphs.line" /tmp/tabrix-e2e-spool-graphs/sp.rtf
sp.save(t=tex) /tmp/tabrix-e2e-spool-graphs/report
shell grep "includegraphics\[\]" /tmp/tabrix-e2e-spool-graphs/report.tex
= @fileexist("/tmp/tabrix-e2e-spool-graphs/report.png") + @fileexist("/tmp/tabrix-e2e-spool-graphs/report_1.png")
sp.save(t=md) /tmp/tabrix-e2e-spool-graphs/notes
shell grep "png" /tmp/tabrix-e2e-spool-graphs/notes.md
= @fileexist("/tmp/tabrix-e2e-spool-graphs/notes.png") + @fileexist("/tmp/tabrix-e2e-spool-graphs/notes_1.png")
sp.save(t=pdf) /tmp/tabrix-e2e-spool-graphs/cont
sp.save(t=pdf, mode=i) /tmp/tabrix-e2e-spool-graphs/each
shell sh -c "pdfinfo /tmp/tabrix-e2e-spool-graphs/cont.pdf | grep Pages"
shell sh -c "pdfinfo /tmp/tabrix-e2e-spool-graphs/each.pdf | grep Pages"
shell sh -c "pdftotext -f 3 -l 3 /tmp/tabrix-e2e-spool-graphs/each.pdf - | grep -c -x 98"
sp.save(title) /tmp/tabrix-e2e-spool-graphs/sp
shell sh -c "tr -d '\r' < /tmp/tabrix-e2e-spool-graphs/sp.txt"
sp.save(t=csv) /tmp/tabrix-e2e-spool-graphs/sp
shell grep -c graphs /tmp/tabrix-e2e-spool-graphs/sp.csv
shell rm -rf /tmp/tabrix-e2e-spool-graphs
