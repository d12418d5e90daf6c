' A workfile read from a foreign file goes by the file's name until it is saved
wfopen wfopen_annual.csv
=@wfname
=@pagename
wfcreate(wf=second) q 2000 2001
=@wfname
