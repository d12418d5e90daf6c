#pragma once
// Hands the settings to the lower layers that read them through ports: the registry values of
// the buffer pool, the settings the common library asks for by name and the export options of
// the output filters.
class TTabrixIni;

// Installs the ports over ini (kept for the process) and the program's registry file.
void install_settings_services(TTabrixIni& ini);
