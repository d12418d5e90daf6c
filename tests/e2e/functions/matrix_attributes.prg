' Label attributes as word lists: the names and values the page's objects carry, the objects an
' attribute condition selects, the same over named pages, and a page that does not exist (error)
wfcreate(page=first) u 4
series gdp
gdp.label(d) Gross product
gdp.label(u) dollars
gdp.label(s) central bank
series cons
cons.label(u) euros
series x
= @attrnames("*")
= @attrvals("units")
= @attrvals("source")
= @attrnames("*", "c*")
= @attrnames("UNITS", "*", 1)
= @wflookup("*", "series", "units=d*")
= @wflookup("*", "*", "units=EUROS", 1)
pagecreate(page=second) u 2
series y
y.label(u) pounds
= @attrvals("units")
= @wfattrvals("units", "*", "first, second")
= @wfattrnames("*", "*", "nopage")
