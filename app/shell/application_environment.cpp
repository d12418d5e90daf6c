#include "app/shell/application_environment.h"

#include "core/objects/object_hooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_capture.h"
#include "lang/command/execution_handler.h"
#include "output/tables/label_table.h"
#include "platform/ui/ui_host.h"

namespace {

class ApplicationEnvironment final : public ObjectEnvironment {
public:
  ObjectHolder* CurrentPage() override { return current_workfile(); }
  bool ProgramRunning() const override { return ExecutionHandler::ProgramRunning(); }
  // The running command's rule: typed, not from a program, with a user who can answer.
  bool MayAsk() const override {
    ExecutionHandler* handler = ExecutionHandler::Current();
    return handler && handler->Context().Host().MayAsk();
  }
  int AskYesNo(const vstring& question) override {
    MessageBoxRequest request;
    request.templateId = kMsgYesNo;
    request.text = question.str();
    return ui_host().ShowMessageBox(request);
  }
  // Commands that actions stand for join the session's capture (nothing while a program runs).
  void RecordCommand(const vstring& text, uint32_t) override {
    if (ExecutionHandler* handler = ExecutionHandler::Current()) record_command(*handler, text.str());
  }
  object* MakeLabelView(nobject& obj) override { return new LabelTable(obj); }
};

}  // namespace

void install_application_environment() {
  static ApplicationEnvironment environment;
  set_object_environment(&environment);
}
