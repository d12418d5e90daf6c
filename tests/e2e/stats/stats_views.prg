' Descriptive statistics of a series and of a group over the common sample and over each member's
' own observations, and the cross correlogram of the group's two members. The date stamp row of
' each frozen table is deleted before it is shown; the individual-sample table is also saved as
' CSV and read back with pandas.
wfcreate u 10
series x
x.fill 1.5, 2, 3.5, 2.5, 6, 4, na, 5.5, 3, 7
series y
y.fill 10, 12, na, 11, 15, 14, 13, 18, 16, 17
freeze(tx) x.stats
tx.deleterow(1) 1
show tx
group g x y
freeze(tc) g.stats
tc.deleterow(1) 1
show tc
freeze(ti) g.stats(i)
ti.deleterow(1) 1
show ti
shell mkdir -p stats
ti.save(t=csv) stats/ti.csv
shell /usr/bin/python3 -c "import pandas as pd; d=pd.read_csv('stats/ti.csv', header=None, dtype=str).fillna(''); r={k.strip(): v for k, *v in d.values.tolist() if k.strip()}; print(r['Mean'], r['Observations'], r['Probability'])"
shell rm -rf stats
freeze(tr) g.cross(3)
tr.deleterow(1) 1
show tr
