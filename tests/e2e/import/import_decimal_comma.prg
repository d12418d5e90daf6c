' The values agree with pandas read_csv(sep=";", decimal=",", thousands=".") and read_csv(thousands=",").
' A semicolon-separated file whose numbers have a decimal comma and points between thousands:
' fpoint=comma says so, and the semicolons are then found although the name ends in .csv
wfopen(fpoint=comma) import_decimal_comma.csv
show gdp pop
' The same word in the file options, importing into an existing annual page
wfcreate(wf=target) a 1999 2002
import import_decimal_comma.csv delim=";" fpoint=comma @keep pop
show pop
' Without it, given the semicolons, the decimal commas are seen in the values
wfopen(wf=seen) import_decimal_comma.csv delim=";"
show gdp pop
' Commas between thousands of a comma-separated file are no decimal marks
wfopen import_thousands.csv
show sales
