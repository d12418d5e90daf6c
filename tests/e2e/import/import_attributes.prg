' IMPORTATTR: attributes of the current page's objects from series of another page
setmaxerrs 20
wfcreate u 3
series gdp = 1
series pop = 2
gdp.setattr(units) dollars
gdp.setattr(source) office
pop.setattr(units) heads
pagecreate(page=attrs) u 3
alpha name = @recode(@trend = 0, "gdp", @recode(@trend = 1, "pop", "nothere"))
alpha units = @recode(@trend = 0, "billions", "")
series scale = 10 * (@trend + 1)
scale.displayname scale:
alpha id = "x"
series code = @trend
pageselect untitled
' Merge favouring the destination: existing values stay, empty ones are filled
importattr(mode=md) attrs @keep units scale*
= gdp.@attr("units")
= gdp.@attr("scale:")
' Update (the default): the imported attributes take the table's values, empty ones clear
importattr attrs @keep units
= gdp.@attr("units")
= pop.@attr("units")
' Overwrite clears every attribute first; trim strips the colon of the display name
importattr(mode=o, trim) attrs @drop units id code
= gdp.@attr("source")
= gdp.@attr("scale")
= pop.@attr("scale")
' Errors: a numeric name series, no name series, no such page
importattr(name=code) attrs
= @lasterrstr
importattr(name=label) attrs
= @lasterrstr
importattr nopage
= @lasterrstr
