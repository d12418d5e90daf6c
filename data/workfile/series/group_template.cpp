#include "data/workfile/series/group_template.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_specification.h"
#include "data/workfile/series/group_spec.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "libs/common/files/staged_file.h"
#include "libs/common/text/text_helpers.h"
#include "platform/settings/settings_folder.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;

vstring ddt_template_path(const vstring& name) {
  return vstring(DefaultSettingsFolder() + "/" + lower_ascii(trim_spaces_and_tabs(name.str())) + ".ddt");
}

bool save_ddt_template(const series_list& group, const vstring& name, bool overwrite) {
  if (ErrorCode()) return false;
  const std::string trimmed = trim_spaces_and_tabs(name.str());
  if (trimmed.empty()) {
    SetError(kErrFilenameNotSpecified);
    return false;
  }
  // A template is a name in the settings folder, never a path that leads out of it.
  if (trimmed.find_first_of("/\\") != std::string::npos || trimmed == "." || trimmed == "..") {
    SetErrorText(kErrTemplateNameIllegal, vstring(trimmed), vstring());
    return false;
  }
  workfile* source = group.Page();
  if (!source) return false;
  const vstring path = ddt_template_path(vstring(trimmed));
  std::error_code ec;
  if (std::filesystem::exists(path.str(), ec)) {
    if (!overwrite) {
      SetErrorText(kErrAlreadyExists, vstring("Template " + trimmed), vstring());
      return false;
    }
    if (!std::filesystem::remove(path.str(), ec) || ec) {
      SetErrorText(kErrTemplateNotDeleted, vstring(), path);
      return false;
    }
  }
  if (!EnsureFolder(DefaultSettingsFolder())) return false;
  // A page of the group's shape holding only the group's specification; the members travel
  // inside its record. The group's page stays the current one.
  CurrentWorkfileScope keep(source);
  workbook book;
  auto page = std::make_unique<workfile>(&book);
  if (!page->Initialize(source->Frequency(), source->ObsCount())) return false;
  auto spec = std::make_unique<group_spec>(group, true);
  if (!spec->SetName(group.GetName().isNull() ? vstring("GROUP") : group.GetName(), false) ||
      !page->AddObject(std::move(spec)))
    return false;
  book.AddPage(std::move(page));
  // The workfile writer names its files by their form; the template takes its own extension
  // once written.
  tabrix::common::StagedFile written;
  if (!written.reserve(path.str(), tabrix::common::FileAccess::LikeTarget, ".wf1")) {
    SetErrorText(kErrWriting, vstring(), path);
    return false;
  }
  if (!save_workbook(book, vstring(written.path()))) return false;
  if (!written.commit()) {
    SetErrorText(kErrWriting, vstring(), path);
    return false;
  }
  return true;
}
