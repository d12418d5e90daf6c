' A line graph drawn without colour: every stroke black or grey and the lines told apart by their
' dash patterns (the legend samples with the same ones); back in colour the lines are solid again.
shell mkdir -p bw
wfcreate q 2000q1 2004q4
series a = @sin(@trend/3)
series b = @cos(@trend/4)
series t = @trend/20
group abt a b t
freeze(gl) abt.line
gl.options -color
gl.save(t=svg) bw/mono
gl.options color
gl.save(t=svg) bw/colour
shell /usr/bin/python3 -c "import re; s=open('bw/mono.svg').read(); d=re.findall(r'stroke-dasharray:([0-9.,]*)', s); c=set(re.findall(r'stroke:rgb\(([^)]*)\)', s)); print(len(d), len(set(d)), all(len(set(x.split(',')))==1 for x in c))"
shell /usr/bin/python3 -c "import re; s=open('bw/colour.svg').read(); d=re.findall(r'stroke-dasharray:([0-9.,]*)', s); c=set(re.findall(r'stroke:rgb\(([^)]*)\)', s)); print(len(d), all(len(set(x.split(',')))==1 for x in c))"
