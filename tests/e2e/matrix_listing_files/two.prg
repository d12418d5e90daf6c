' listed by @WDIR, never run
