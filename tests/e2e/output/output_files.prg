' OUTPUT(T) and OUTPUT(V) send printed views to the end of a text or a CSV file; graphs still
' print as usual, and a file option without a name is refused.
shell rm -rf /tmp/tabrix-e2e-output-files
shell mkdir -p /tmp/tabrix-e2e-output-files
wfcreate u 3
series x = @trend
freeze(tb) x
output(t) /tmp/tabrix-e2e-output-files/log
print x
print tb
output off
output(v) "/tmp/tabrix-e2e-output-files/tab le"
print tb
output(t) /tmp/tabrix-e2e-output-files/log
print x
output off
shell /usr/bin/python3 -c "import glob; [print(f, repr(open(f, newline='').read())) for f in sorted(glob.glob('/tmp/tabrix-e2e-output-files/*'))]"
shell rm -rf /tmp/tabrix-e2e-output-files
output(t)
