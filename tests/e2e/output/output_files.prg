' OUTPUT(T) and OUTPUT(V) send printed views to the end of a text or a CSV file; graphs still
' print as usual, and a file option without a name is refused.
shell rm -rf output-files
shell mkdir -p output-files
wfcreate u 3
series x = @trend
freeze(tb) x
output(t) output-files/log
print x
print tb
output off
output(v) "output-files/tab le"
print tb
output(t) output-files/log
print x
output off
shell /usr/bin/python3 -c "import glob; [print(f, repr(open(f, newline='').read())) for f in sorted(glob.glob('output-files/*'))]"
shell rm -rf output-files
output(t)
