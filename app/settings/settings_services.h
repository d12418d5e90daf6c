#pragma once
// Hands the settings to the lower layers that read them through ports: the registry values of
// the buffer pool and the settings the common library asks for by name.
class TTabrixIni;

// Installs the ports over ini (kept for the process) and the program's registry file.
void InstallSettingsServices(TTabrixIni& ini);
