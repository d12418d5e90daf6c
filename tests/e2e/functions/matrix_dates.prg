' Date functions over numbers and vectors: calendar arithmetic (days between dates from Python's
' datetime), period bounds, parts, made dates and the text round trip
scalar dt = @dateval("2024-05-17")
= @datestr(dt, "YYYY-MM-DD")
= @datediff(dt, @dateval("2024-01-01"), "d")
= @datestr(@dateadd(@dateval("2024-01-31"), 1, "m"), "YYYY-MM-DD")
= @datestr(@datefloor(dt, "q"), "YYYY-MM-DD")
= @datestr(@dateceil(dt, "q"), "YYYY-MM-DD")
= @datestr(@datenext(dt, "m"), "YYYY-MM-DD")
= @datepart(dt, "mm")
= @datestr(@makedate(2024, 2, 29, "yyyy mm dd"), "YYYY-MM-DD")
= @dateval("2024-02-30")
vector(2) days
days(1) = @dateval("2024-03-01")
days(2) = @dateval("2025-03-01")
= @datediff(days, @dateval("2024-01-01"), "d")
= @tz(dt, "UTC", "UTC") - dt
