' Called by program_exec and program_run: shows ten times its argument.
scalar b = {%0} * 10
= b
