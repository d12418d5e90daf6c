/*
 * Keeps the latest commands in a fixed ring, from which they can be listed or written to a file.
 * next_ is the slot to overwrite next and, once the ring is full, also the oldest entry, which
 * lets ListCommands restore the order. record_command takes in commands built by the program and
 * ignores them while a program runs.
 */
#include "lang/command/command_capture.h"


#include "core/settings/tabrix_ini.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "libs/common/files/staged_file.h"
#include "libs/common/text/text_layout.h"

void CaptureStore::AddCommand(const std::string& text, bool dialogBuilt, int64_t changeTime) {
  if (text.find_first_not_of(" \t") == std::string::npos) return;
  CapturedCommand& slot = entries_[static_cast<size_t>(next_)];
  // Masked on the way in, so the listing and the file both work from the masked text.
  slot.text = mask_command_secrets(text);
  slot.dialogBuilt = dialogBuilt;
  slot.changeTime = changeTime;
  next_ = (next_ + 1) % kCaptureStoreSize;
  ++count_;
}

std::vector<std::string> CaptureStore::ListCommands(bool dialogBuiltOnly, int64_t since) const {
  std::vector<std::string> out;
  const int kept = count_ < kCaptureStoreSize ? count_ : kCaptureStoreSize;
  // After 152 additions next_ is 2: slots 0 and 1 hold the two newest commands and the listing
  // starts at slot 2.
  const int first = count_ < kCaptureStoreSize ? 0 : next_;
  for (int i = 0; i < kept; ++i) {
    const CapturedCommand& c = entries_[static_cast<size_t>((first + i) % kCaptureStoreSize)];
    if (dialogBuiltOnly && !c.dialogBuilt) continue;
    // A changeTime of 0 is below any positive since, so commands that changed nothing drop out.
    if (since > 0 && c.changeTime < since) continue;
    out.push_back(c.text);
  }
  return out;
}

std::string CaptureStore::Text() const {
  std::string text;
  for (const std::string& line : ListCommands(false)) text += line + tabrix::common::kTextLineEnd;
  return text;
}

bool CaptureStore::WriteFile(const std::string& path, std::string* why) const {
  return tabrix::common::replace_file_contents(path, Text(), tabrix::common::FileAccess::OwnerOnly, why);
}

CaptureStore& capture_store() {
  static CaptureStore store;
  return store;
}

std::string capture_file_path(const std::string& settingsFolder) { return settingsFolder + "/commandCapturelog.txt"; }

void record_command(ExecutionHandler& handler, const std::string& text) {
  if (text.find_first_not_of(" \t") == std::string::npos) return;
  if (handler.InProgram() || ExecutionHandler::ProgramRunning()) return;
  add_command_capture(text);
  if (tabrix_ini().commandCapture.addToCommandWindow != 0) handler.Context().Host().WriteLine(text);
}
