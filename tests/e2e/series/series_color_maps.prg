' Text and fill colour maps of series and groups survive both file forms
shell mkdir -p colormaps
%file = "colormaps/maps"
wfcreate u 5
series x = @trend - 2
x.setfillcolor(t=posneg) posclr(blue) negclr(red) naclr(@rgb(128,128,128))
x.settextcolor(t=range) range(-1, 1) rangeclr(@grad(red, blue)) outclr(white) cright
series z = @trend
z.setfillcolor(t=hilo) mapser(x * 10) clr(white) highclr(red) lowclr(blue) medianclr(green)
group g x
g.setfillcolor(s=series)
g.settextcolor(t=custom) clr(white) range(lim(0, 1, oboth), rangeclr(red), outclr(@trans, @trans))
wfsave {%file}
wfclose
wfopen {%file}
wfsave(type=json) {%file}
wfclose
wfopen {%file}.wf2
= @elem(x, "5")
' The keyed file read by another program: each manager, its map kinds by slot, and the specs.
shell /usr/bin/python3 -c "import json; p=json.load(open('colormaps/maps.wf2'))['_pages'][0]['_objects']; [print(o['_name'], m['mgr type'], [(i.get('idx', 0), i['color map']['type'], len(i['color map'].get('specs', []))) for i in m.get('map table', [])], m.get('map source 1', 0), m.get('map source 2', 0)) for o in p for m in [o.get('color map mgr')] if m]"
' The high-low-median map took its points from the formula: -20, 0 and 20.
shell /usr/bin/python3 -c "import json; p=json.load(open('colormaps/maps.wf2'))['_pages'][0]['_objects']; m=[o for o in p if o.get('_name') == 'Z'][0]['color map mgr']['map table'][0]['color map']; print(m['series expression'], m.get('low', 0), m.get('first median', 0), m.get('second median', 0), m.get('high', 0))"
'  A map may not read a formula that reads its own series.
frml f = x + 1
x.setfillcolor(t=posneg) mapser(f)
