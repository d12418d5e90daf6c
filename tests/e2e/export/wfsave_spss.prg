' A dated page saved as SPSS system and portable files: the date column takes a name SPSS allows
' (DATE_) and both files open again with their values.
wfopen wfopen_quarterly.csv
wfsave(type=spss) /tmp/tabrix_e2e_wfsave_spss.sav
wfsave(type=spssport) /tmp/tabrix_e2e_wfsave_spss.por
wfopen /tmp/tabrix_e2e_wfsave_spss.sav
show gdp
wfopen /tmp/tabrix_e2e_wfsave_spss.por
show gdp
shell rm -f /tmp/tabrix_e2e_wfsave_spss.sav /tmp/tabrix_e2e_wfsave_spss.por
