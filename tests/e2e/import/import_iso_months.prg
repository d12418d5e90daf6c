' ISO year-month dates ("2020-01") are months, also when January to April alone would fit
' quarters: WFOPEN makes a monthly page of four observations
wfopen import_iso_months.csv
= @obsrange
show gdp
' IMPORT into a monthly page matches each month once and keeps the page's size
wfcreate(wf=target) m 2019m12 2020m06
import import_iso_months.csv
= @obsrange
show gdp
' A quarterly page reads the text "2020-04" as April, not as its fourth quarter
wfcreate(wf=quarters) q 2020 2020
= @datestr(@dateval("2020-04"), "YYYY-MM-DD")
