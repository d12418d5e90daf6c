' A spool of a graph, a text object and a second graph saved in every format: the RTF embeds two
' enhanced metafiles, LaTeX and Markdown write companion pictures named after the document, PDF
' draws the graphs on its pages (one member per page in INDIVIDUAL mode), text and CSV write the
' text's lines
shell mkdir -p spool-graphs
wfcreate a 1990 2010
series y = @trend + 3*@sin(@trend/2)
freeze(gr) y.line
freeze(gr2) y.bar
text notes
notes.append Notes on the graphs
notes.append second line
spool sp
sp.append gr notes gr2
sp.save(t=rtf) spool-graphs/sp
shell grep -c "pict.emfblip" spool-graphs/sp.rtf
shell grep -c "Notes on the graphs.line" spool-graphs/sp.rtf
sp.save(t=tex) spool-graphs/report
shell grep "includegraphics\[\]" spool-graphs/report.tex
= @fileexist("spool-graphs/report.png") + @fileexist("spool-graphs/report_1.png")
sp.save(t=md) spool-graphs/notes
shell grep "png" spool-graphs/notes.md
= @fileexist("spool-graphs/notes.png") + @fileexist("spool-graphs/notes_1.png")
sp.save(t=pdf) spool-graphs/cont
sp.save(t=pdf, mode=i) spool-graphs/each
shell sh -c "pdfinfo spool-graphs/cont.pdf | grep Pages"
shell sh -c "pdfinfo spool-graphs/each.pdf | grep Pages"
shell sh -c "pdftotext -f 3 -l 3 spool-graphs/each.pdf - | grep -c -x 98"
sp.save(title) spool-graphs/sp
shell sh -c "tr -d '\r' < spool-graphs/sp.txt"
sp.save(t=csv) spool-graphs/sp
shell grep -c graphs spool-graphs/sp.csv
