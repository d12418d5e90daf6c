' A program run from the command window on a terminal: its status texts are drawn in place on
' one line, a few a second at most, and the line is wiped before the output
shell /usr/bin/python3 console_status_pty.py
