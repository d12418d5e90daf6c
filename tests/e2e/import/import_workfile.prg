' IMPORT from a workfile file: the table text names the source page, @keep the series
shell mkdir -p import
wfcreate(wf=src, page=first) a 2000 2004
series s1 = @trend
series s2 = 10
pagecreate(page=other) a 2000 2004
series s3 = 5
wfsave import/src.wf1
wfclose
wfcreate(wf=dst) a 1999 2005
import import/src.wf1 first @keep s1
show s1
' Without a page the workfile's current page is read: the one current when it was saved
import import/src.wf1 @keep s3 @rename s3 t3
show t3
