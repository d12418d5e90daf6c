' SHELL starts the program itself: the text is never read by a shell, so a substituted value
' cannot add a second command
%value = "a; echo injected > shell_marker.txt"
shell echo {%value}
shell printf "%s|%s\n" "two words" x
