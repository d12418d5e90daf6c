/*
 * Maps format codes to registered constructors and probes held in one process-wide registry.
 * Opening a dataset cleans the name, resolves the code, completes the extension and checks write
 * access before the constructor receives the adjusted request. Formats must therefore register
 * before the first open.
 */
#include "libs/tabrixio/framework/dataset_factory.h"

#include <cerrno>
#include <cstdio>
#include <map>

#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

struct registry {
  std::map<int32_t, dataset_constructor> constructors;
  std::map<int32_t, format_probe> probes;
  data_source_identifier source_identifier;
};

// The local static is built on first use, so registrations made during static initialisation work
// in whatever order they run.
registry& the_registry() {
  static registry r;
  return r;
}

}  // namespace

// Registering a code again replaces its earlier constructor.
void register_dataset_constructor(int32_t code, dataset_constructor c) { the_registry().constructors[code] = std::move(c); }
void register_format_probe(int32_t code, format_probe p) { the_registry().probes[code] = std::move(p); }
void register_data_source_identifier(data_source_identifier i) { the_registry().source_identifier = std::move(i); }

bool probe_format(int32_t code, const std::string& name) {
  const auto it = the_registry().probes.find(code);
  return it != the_registry().probes.end() && it->second(name);
}

// Without a registered identifier the answer is -1, as an empty std::function would throw when
// called.
int32_t identify_data_source(const std::string& name) {
  const auto& identifier = the_registry().source_identifier;
  return identifier ? identifier(name) : -1;
}

std::unique_ptr<Dataset> dataset_open(open_request request) {
  request.name = clean_dataset_name(request.name);
  bool found = true;
  if (request.code == -1) found = identify_format(request.name, &request.code);
  const ds_format_record* record = format_by_code(request.code);
  if (!record) raise(203);
  // The default extension is added only when the format was given or recognised; names containing
  // "http" are left alone.
  if ((record->flags & kFormatFileName) && found && !(record->flags & kFormatAnyExtension) &&
      request.name.find("http") == std::string::npos)
    request.name = with_default_extension(request.name, record->extension);
  if ((record->flags & kFormatReadOnly) && request.mode == 1) {
    std::string argument = std::string(record->description) + "(" + record->filter + ") ";
    // The filter's semicolons become commas in the error argument.
    for (char& c : argument)
      if (c == ';') c = ',';
    raise(1900, argument);
  }
  if (request.code == 124) raise(2300);
  const auto it = the_registry().constructors.find(request.code);
  if (it == the_registry().constructors.end()) raise(1920, record->description);
  return it->second(request);
}

void delete_dataset(int32_t code, const std::string& raw_name) {
  const std::string name = clean_dataset_name(raw_name);
  if (code == -1) identify_format(name, &code);
  if (code < 100 || code > 124) return;
  // These codes return without touching the disk, as do those outside 100 to 124.
  if ((code >= 107 && code <= 112) || code == 116 || code == 122) return;
  if (std::remove(name.c_str()) == 0) return;
  if (errno == ENOENT) raise(104, name);
  if (errno == EACCES || errno == EPERM) raise(101, name);
}

}  // namespace tabrix::io
