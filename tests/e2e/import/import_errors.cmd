wfcreate a 2000 2004
import(mode=updat) wfopen_annual.csv
import(maptype=x) wfopen_annual.csv
import(type=nosuch) wfopen_annual.csv
import(c=zzz) wfopen_quarterly.csv
import wfopen_annual.csv @keep nosuch
import wfopen_annual.csv "@keep" gdp
import wfopen_annual.csv @selectif gdp>101 @selectif gdp<104
import nosuchfile.csv
import wfopen_annual.csv @rename gdp
import wfopen_annual.csv @selectif gdp>101
show gdp
