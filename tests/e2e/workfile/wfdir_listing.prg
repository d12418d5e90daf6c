' WFDIR lists the objects of the current page by name, with their type
wfcreate(wf=first) u 5
series x = 1
scalar s = 2
group g x
wfcreate(wf=second) u 3
series y = 2
wfdir
' A named open workfile becomes current first; out= keeps the list as a table
wfdir(out=listing, nohead) first
show listing
= @wfname
' A name that is no open workfile is an error
wfdir nosuch
