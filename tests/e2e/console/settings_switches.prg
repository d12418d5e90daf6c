' OPTSAVE copies the settings to a folder, OPTSET switches to a folder's settings
setmaxerrs 10
%dir = @env("TABRIX_CONFIG_DIR") + "/optsave_copy"
optsave {%dir}
= @fileexist(%dir + "/Tabrix32.ini")
optset {%dir}
= @errorcount
optset <TABRIX_CONFIG_DIR>
= @errorcount
' A folder without settings is refused and nothing changes
optset {%dir}/missing
= @errorcount
' Downloads always verify certificates; both switches are accepted
ignorecerterror
restorecerterror
= @errorcount
