#pragma once
// The program's environment: CD and CHDIR, which set the default folder, and SUPPORTINFO, the
// support report.
void register_environment_commands();
