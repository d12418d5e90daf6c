#pragma once
// The one function through which the dataset library asks the program for information (the
// application details, the temporary folder, settings that shape dates and names, and the open
// workfiles, their pages, objects and data), and the installation of the program's hooks into
// the library: the option callback and the status and warning handlers.
#include <string>

// What the callback answers from the application's settings; the application installs a
// reader at start-up. Without one, the defaults below serve.
struct HostSettings {
  std::string tempFolder;  // empty: the system's temporary folder
  int dateStyle = 0;       // 1 day first, 2 year first, else month first
  int freqInDates = 1;
  int timeSeriesPreference = 1;
  bool upperCaseExternalNames = true;
  std::string buildDate;  // "YYYY-MM-DD"; empty: the date this file was compiled
  std::string proxyPac, proxyServer, proxyServerSecure, proxyUser, proxyPassword;
  bool sameProxyForSecure = true;
};
using HostSettingsReader = HostSettings (*)();
void set_host_settings_reader(HostSettingsReader reader);

// The library's query: buffer and size receive the answer; request is a key and its argument.
int host_option_callback(void* buffer, int size, const char* request);

// Registers the callback and the status and warning handlers with the dataset library, once.
void install_dataset_library_hooks();
