run(fast, mode="quick one") matrix_options_report.prg
= @lasterrnum
