' What a program reads of the options it was run with (none when run directly), and of the last
' error once the error limit lets it go on
setmaxerrs 5
= @getoptions
= @option(2)
= @option(51)
= @hasoption("fast")
= @hasoption("slow")
= @equaloption("mode")
= @equaloption("none")
matrix(2,2) m
= m(3,3)
= @lasterrnum
= @lasterrstr
