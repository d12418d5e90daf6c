' Panel sources of IMPORT. A CSV of cross-sections with a year column becomes an annual panel
' page: the id and the @date(...) term make its identifiers, the year numbers its dates.
import import_panel.csv @id country @date(year)
= @pagefreq
= @pagerange
= @ispanel
show country gdp
' ISO dates in a file whose rows are out of order: the page is put in id and date order.
wfclose
import import_panel_ids.csv @id id @date(date)
= @pagerange
show id x
wfclose
' Into an existing annual panel page, matched by cross-section and date (the file's id takes the
' place of the page's crossid).
wfcreate(wf=pan) a 2000 2002 2
import import_panel_ids.csv @id id @date(date)
show crossid x
' A dated CSV without ids: each cross-section takes the value of its own year; 2002 is not in
' the file.
import import_panel_dated.csv
show v
' Into a quarterly panel, linear through the fourth quarters: 0 in 2000Q4 rising by 0.25 a
' quarter to 1 in 2001Q4, in each cross-section.
wfcreate(wf=pq) q 2000q1 2001q4 2
import(c=linearl) import_panel_dated.csv
show v
' Rows without a date column, dated by @freq from 2000: the same line in each cross-section.
import(c=linearl) import_panel_nodate.csv @freq a 2000 @rename v vf
show vf
' With ids the file is matched by id and year; the line through the fourth quarters stays
' within each cross-section (10 to 11 in one, 20 to 21 in the other, NA before 2000Q4).
import(c=linearl) import_panel_ids.csv @id id @date(date)
show x
wfclose pq
wfclose pan
' A panel workfile as the source.
shell mkdir -p import-panel
wfcreate(wf=src) a 2000 2002 2
series y = 10 * crossid + @trend
wfsave import-panel/src.wf1
wfclose
' As a new workfile: the panel structure comes along.
import import-panel/src.wf1 @keep y
= @ispanel
= @pagerange
wfclose
' Into another panel page: matched by crossid and date (an id of the source's own structure
' matches although @keep leaves it out).
wfcreate(wf=pan2) a 2000 2002 2
import import-panel/src.wf1 @keep y
show y
' Into an annual page: the cross-sections are averaged, (10 + 20) / 2 in 2000.
wfcreate(wf=ann) a 2000 2002
import import-panel/src.wf1 @keep y
show y
' Into an undated page: in row order.
wfcreate(wf=und) u 6
import import-panel/src.wf1 @keep y
show y
' A quarterly panel into an annual panel: each cross-section's quarters are averaged, 11.5 =
' (10 + 11 + 12 + 13) / 4 for the first in 2000; as a new page it keeps its panel structure.
wfcreate(wf=srcq) q 2000q1 2001q4 2
series y = 10 * crossid + @trend
wfsave import-panel/srcq.wf1
wfclose
wfcreate(wf=pan3) a 2000 2001 2
import import-panel/srcq.wf1 @keep y
show y
import(aspage) import-panel/srcq.wf1 @keep y
= @pagefreq
= @pagerange
= @ispanel
