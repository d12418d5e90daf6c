text notes
notes.append hello world
notes.append "second line"
show notes
notes.clear
notes.append again
print notes
