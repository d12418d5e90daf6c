' The histogram and statistics view of a series and of a vector, frozen as graph objects and
' saved as PNG pictures; Python checks the files' signature and that the size is a graph's. HIST as a command word and
' HISTOGRAM as the view's long keyword give the same view.
wfcreate u 100
series z = (@obsnum - 1) / 99
freeze(gz) z.hist
vector v = @convert(z)
freeze(gv) v.histogram
hist z
shell mkdir -p stats-hist
gz.save(t=png) stats-hist/gz
gv.save(t=png) stats-hist/gv
shell /usr/bin/python3 -c "import struct; [print(d[:8] == b'\x89PNG\r\n\x1a\n', 500 < struct.unpack('>II', d[16:24])[0] < 600, 300 < struct.unpack('>II', d[16:24])[1] < 360) for d in (open('stats-hist/' + n + '.png', 'rb').read() for n in ('gz', 'gv'))]"
