/*
 * Connects lower layers to the settings through three process-wide hooks: a registry port, a
 * reader of settings by name and a source of output filter options. The two free functions go
 * through one stored pointer on each call, so later changes to the settings object show up without
 * installing again, and that object must outlive such reads.
 */
#include "app/shell/settings_services.h"

#include <cstring>

#include "core/settings/tabrix_ini.h"
#include "core/matrix/buffer_pool.h"
#include "core/errors/tabrixcommon_callback.h"
#include "output/filters/filter_settings.h"
#include "platform/settings/registry_store.h"

namespace {

class RegistryPort final : public RegistryStringPort {
public:
  std::optional<std::string> ReadString(const std::string& key, const std::string& value) override {
    return store_.ReadString(key, value);
  }
  void WriteString(const std::string& key, const std::string& value, const std::string& text) override {
    store_.WriteString(key, value, text);
  }

private:
  RegistryStore store_;
};

TTabrixIni* g_ini = nullptr;

// An unknown key, or a call before the install, leaves out untouched.
void read_common_setting(const char* key, vstring& out) {
  if (!g_ini || !key) return;
  if (!std::strcmp(key, "pTabrixIni->DlgLowerCase")) out = std::to_string(g_ini->options.dialogLowerCase);
  else if (!std::strcmp(key, "pTabrixIni->SheetLowerCase")) out = std::to_string(g_ini->options.sheetLowerCase);
  else if (!std::strcmp(key, "pTabrixIni->DefPath()")) out = g_ini->CurrentPath();
}

// The companion pictures of LaTeX and Markdown documents take their file types and folders from
// the export options.
OutputFilterSettings filter_settings_from_ini() {
  OutputFilterSettings s;
  if (!g_ini) return s;
  const ExportOptions& e = g_ini->exportOptions;
  s.texGraphFileType = e.texGraphFileType;
  s.texGraphFilePath = e.texGraphFilePath;
  s.mdGraphFileType = e.mdGraphFileType;
  s.mdGraphFilePath = e.mdGraphFilePath;
  return s;
}

}  // namespace

void install_settings_services(TTabrixIni& ini) {
  // Static, because its address is handed out below and has to stay valid after this call returns.
  static RegistryPort port;
  g_ini = &ini;
  SetRegistryStringPort(&port);
  set_common_setting_reader(&read_common_setting);
  set_output_filter_settings_source(&filter_settings_from_ini);
}
