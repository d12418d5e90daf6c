' Called by program_exec: its second line fails.
scalar q = 1
series nosuch = zzz
scalar q = 2
