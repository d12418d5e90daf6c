/* A program of the kinds the SAS program reader accepts. */
filename raw 'people.csv';
proc format; value $who 'Lee'='Mr Lee' 'F'='Female'; value age 1='young' 2=old; run;
data work.people(keep=name age);
  infile raw dlm=',' dsd missover firstobs=2 lrecl=200;
  length name $ 12 default=4;
  attrib born informat=date9. label='Born on';
  input name $ age born : date9. score : comma10. (x1-x3) (2*5.1 4.) #2 @5 code $char3. +1 flag 1-2 .1 @;
  label age='Age in years';
  format name $who.;
run;
