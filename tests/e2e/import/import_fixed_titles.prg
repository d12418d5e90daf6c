' A fixed-width file with title lines and a blank line above its heading: the titles are
' skipped, the columns found, and the year column dates an annual page.
wfopen import_fixed_titles.txt fieldtype=fixed
show gdp pop
