wfcreate u 2
' Commands piped in cannot be asked: the import links nothing and the page keeps its size, as in a program
import wfopen_undated.csv
= @obsrange
= @isobject("gdp")
' A save over an existing workfile goes ahead without a question
wfsave twice
wfsave twice
= @fileexist("twice.wf1")
