' A dated page saved as SPSS system and portable files: the date column takes a name SPSS allows
' (DATE_) and both files open again with their values.
wfopen wfopen_quarterly.csv
wfsave(type=spss) wfsave_spss.sav
wfsave(type=spssport) wfsave_spss.por
wfopen wfsave_spss.sav
show gdp
wfopen wfsave_spss.por
show gdp
