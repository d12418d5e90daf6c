#include "lang/workfile_commands/import_commands.h"

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/settings/tabrix_ini.h"
#include "data/datasets/dataset_options.h"
#include "data/datasets/foreign_import.h"
#include "data/datasets/host_option_callback.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"

namespace {

// IMPORT(options) source [table] [@keywords]: into the current page, or with ASPAGE into a new
// page of the current workfile; with no workfile open, into a new workfile.
void import_command(ExecutionHandler&, const CommandParts& parts) {
  if (ErrorCode()) return;
  const bool asPage = parts.options.Has("aspage");
  if (parts.rest.empty() && parts.options.Words().size() == (asPage ? 1u : 0u)) {
    SetError(kErrNoFileName);
    return;
  }
  workbook* book = current_workbook();
  workfile* page = book && !asPage ? book->CurrentPage() : nullptr;
  import_foreign_data(vstring(parts.rest), parts.options, book, page, nullptr);
}

}  // namespace

void open_foreign_workfile(const CommandParts& parts, const std::string& path, workbook* into) {
  // The path as WFOPEN settled it, then what followed it (a table or range, @-keywords).
  std::string text = "\"" + path + "\"";
  const size_t first = parts.rest.find_first_of(" \t", parts.rest[0] == '"' ? parts.rest.find('"', 1) : 0);
  if (first != std::string::npos) text += parts.rest.substr(first);
  import_foreign_data(vstring(text), parts.options, into, nullptr, nullptr);
}

namespace {

// What the dataset library's questions are answered from.
HostSettings host_settings() {
  const TTabrixIni& ini = tabrix_ini();
  HostSettings s;
  s.dateStyle = ini.options.dateFormat;
  s.freqInDates = ini.options.freqInDateFormat;
  s.timeSeriesPreference = ini.options.rPreferTs;
  s.upperCaseExternalNames = ini.options.externalInterfaceCase == 0;
  s.proxyPac = ini.proxy.pac;
  s.proxyServer = ini.proxy.server;
  s.proxyServerSecure = ini.proxy.sslServer;
  s.sameProxyForSecure = ini.proxy.sameServer != 0;
  s.proxyUser = ini.proxy.user;
  s.proxyPassword = ini.proxy.password;
  return s;
}

}  // namespace

void register_import_commands() {
  set_host_settings_reader(host_settings);
  register_command("IMPORT", import_command, kImportCommandOptions);
}
