' WFOPEN of a workbook sheet and of a statistics-package dataset (both written by pandas)
wfopen wfopen_sheet.xlsx
show gdp name
wfopen wfopen_sheet.xlsx range=Data!A1:B3
show gdp
wfopen wfopen_stata.dta
show inc
