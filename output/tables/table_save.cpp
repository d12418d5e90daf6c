/*
 * Hands a table save to the registered writer, unless an error is pending or none is set.
 */
#include "output/tables/table_save.h"

#include <atomic>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

std::atomic<TableSaveWriter> g_writer{nullptr};

}  // namespace

void set_table_save_writer(TableSaveWriter writer) { g_writer.store(writer); }

bool TableSaveAs(Table& table, const std::vector<std::string>& optionWords, const std::string& text) {
  if (ErrorCode()) return false;
  // Loaded once, so the pointer tested is the one called.
  const TableSaveWriter writer = g_writer.load();
  if (!writer) {
    SetError(kErrInvalidFileType);
    return false;
  }
  return writer(table, optionWords, text);
}
