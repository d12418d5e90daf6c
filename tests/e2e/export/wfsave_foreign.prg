' WFSAVE and PAGESAVE to foreign types: the page's series through the dataset library, with
' @keep, @drop and @smpl; a failed export keeps the file that was there
shell mkdir -p wfsave
%dir = "wfsave/"
wfcreate a 2000 2003
series x = @trend + 0.5
alpha name = "n" + @str(@trend)
wfsave {%dir}Out.csv
shell cat wfsave/Out.csv
wfsave(type=text, noid) {%dir}keep.txt @keep x @smpl 2001 2002
shell cat wfsave/keep.txt
pagesave(t=csv) {%dir}page.csv @drop name
shell cat wfsave/page.csv
' An empty sample writes nothing, and a save over a file in create mode is refused: the file
' stays as it was
setmaxerrs 3
wfsave {%dir}keep.txt @smpl if x > 100
wfsave(mode=create) {%dir}keep.txt
shell cat wfsave/keep.txt
