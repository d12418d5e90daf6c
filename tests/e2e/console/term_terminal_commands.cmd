sendkeys(foo, wait) abc
sendkeys(wf=x, title=y) abc
sendkeys(wf=nothere) abc
sendkeys(title=Editor) abc
sendkeys abc
cloudcacheclear <drive>/folder/data.wf1
cloudcacheclear local/data.wf1
wfcreate(wf=keys) u 3
sendkeys(wf=keys, page=nopage) abc
