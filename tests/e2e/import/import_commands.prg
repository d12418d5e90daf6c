' IMPORT into an existing annual page: rows are matched by the dates of the first column
wfcreate(wf=target) a 1999 2005
import wfopen_annual.csv @keep gdp
show gdp
' @drop and @rename
import wfopen_annual.csv @drop gdp @rename cons consumption
show consumption
' Quarterly data into the annual page are averaged (pandas: resample("YS").mean())
import wfopen_quarterly.csv @rename gdp gdpq
show gdpq
' @smpl with no dates to match: the rows fill the sample in order
import wfopen_undated.csv @keep gdp @rename gdp seq @smpl 2002 2004
show seq
' A new page of the current workfile
import(aspage) wfopen_monthly.csv
show gdp
' mode=update matches by identifiers and takes the source's value at every matched row, an NA
' included; rows that the destination lacks are not added
wfopen import_panel.csv
import(mode=update) import_update.csv @id country year
show country year gdp pop
' mode=ms keeps the destination's value where the source has none
wfopen(wf=merged) import_panel.csv
import(mode=ms) import_update.csv @id country year
show gdp pop
' mode=p protects what exists: only the new series arrive
wfopen(wf=protected) import_panel.csv
import(mode=p) import_update.csv @id country year
show gdp pop
