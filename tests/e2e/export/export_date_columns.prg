' Exports of date-formatted series: the page's own date series stands for the date column and is
' written once, as dates; another date-formatted series is written as dates too, its NA empty.
wfopen export_date_columns.csv
wfsave(type=csv) export_dates.csv
shell cat export_dates.csv
' A plain copy of the day numbers has no date format: it stays a number column.
series days = other
wfsave(type=csv) export_dates.csv
shell cat export_dates.csv
