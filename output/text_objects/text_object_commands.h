#pragma once
// Registers the TEXT kind (with its workfile record and the lines the output filters read of it)
// and the commands of the message logs: LOGCLEAR, LOGCLOSE, LOGSAVE, LOGMSG, STATUSLINE and
// LOGMODE.
void register_text_object_commands();
