series x = 1
smpl @all
wfsave nothing
pagecreate q 2000 2001
wfcreate q 2000 1990
wfcreate q 1990
wfcreate d 1990 2000
wfcreate(page=bad-name) a 1990 2000
wfcreate a 1990 1999
smpl
genr
smpl 1880 1890
pageselect nowhere
pageselect
pageselectid 3
wfselect nowhere
wfclose nowhere
frml g
frml resid = 1
alpha x = "a"
series x = 1
alpha x = "a"
wfopen /nonexistent/folder/missing.wf1
wfopen
pagedelete nowhere
wfclose
smpl @all
