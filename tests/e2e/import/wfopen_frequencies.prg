' WFOPEN of comma-separated files: the dates in the first column give the page its frequency
' and range (years as numbers, quarters as text, months and days as ISO dates); a first column
' of other numbers leaves the page undated
wfopen wfopen_annual.csv
show gdp cons
wfopen wfopen_quarterly.csv
show gdp
wfopen wfopen_monthly.csv
show gdp
wfopen wfopen_daily.csv
show gdp
wfopen wfopen_undated.csv
show id gdp
' Each file became a workfile of its own, named after it
wfselect wfopen_annual
show gdp
