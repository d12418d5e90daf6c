' The second names of the page commands run the same handlers
wfcreate u 5
createpage(page=p2) u 3
renamepage p2 p3
= @pagelist
%file = "page_aliases.wf1"
savepage {%file}
deletepage p3
= @pagelist
' A page loaded from a file belongs to this workfile (its link used to dangle)
loadpage {%file}
= @pagecount
= @pagelist
' The list has no blank in front
= @len(@pagelist)
pageopen {%file}
= @pagelist
shell rm -f {%file}
' CH, CHANGE and the main-window commands change nothing in the terminal
ch
change anything
winmaximize
winnormal
closeall
= @pagecount
