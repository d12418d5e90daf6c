' The open workfile as programs see it: observations, sample, pages
wfcreate u 6
smpl 2 4
= @obsrange
= @obssmpl
= @pagesmplidx
= @ispanel
= @pagecount
= @vernum
