#pragma once
// What a run of commands works on: the page that holds the objects declared by programs and
// typed commands, and the session host that results and questions go to. The handlers of one
// session share it; the evaluator and the symbol layer reach it through the hooks installed here.
#include <map>
#include <string>
#include <vector>

#include "core/objects/object_hooks.h"
#include "lang/command/command_host.h"
#include "lang/command/matrix_eval.h"
#include "lang/command/name_environment.h"

class ExecutionHandler;

// A page of objects. While a subroutine runs, its frame comes first: the aliases of its
// parameters, and for a local subroutine its own objects in place of the page's. While a
// workfile is open its current page holds the objects (the page's own list waits meanwhile).
class ProgramPage : public ObjectHolder {
public:
  struct Frame {
    const std::map<std::string, object*>* aliases = nullptr;
    std::vector<nobject*>* locals = nullptr;  // null for a global subroutine
  };

  ProgramPage() = default;
  ProgramPage(const ProgramPage&) = delete;
  ProgramPage& operator=(const ProgramPage&) = delete;
  ~ProgramPage() override;

  bool Contains(const nobject& obj) const override;
  ObjectHolder* OwningPage() override;
  nobject* FindObject(const vstring& name) override;
  bool InList(const nobject& obj, List) const override { return Contains(obj); }
  bool AddToList(nobject& obj, List) override;
  bool RemoveFromList(nobject& obj, List) override;
  void MarkChanged() override;
  bool RenameObject(nobject& obj, const vstring& name, bool check, bool visible) override;
  nobject* CurrentSampleObject() const override;
  vstring CurrentSampleText() const override;
  vstring NextFreeName(const vstring& base) const override;
  int BuiltinIndex(const nobject& obj) const override;

  // The current workfile page that holds the objects, or none (the page's own list).
  static ObjectHolder* WorkfilePage();
  bool InSubroutine() const { return !frames_.empty(); }

  void PushFrame(Frame frame) { frames_.push_back(frame); }
  void PopFrame() {
    if (!frames_.empty()) frames_.pop_back();
  }
  // Deletes the named object of the page (not an alias); false when there is none.
  bool DeleteObject(const vstring& name);
  std::vector<nobject*> Objects() const { return objects_; }

private:
  std::vector<nobject*> objects_;
  std::vector<Frame> frames_;
};

class ExecutionContext : public NameEnvironment, public EvaluatorHost {
public:
  explicit ExecutionContext(CommandHost& host) : host_(host) {}
  ExecutionContext(const ExecutionContext&) = delete;
  ExecutionContext& operator=(const ExecutionContext&) = delete;
  ~ExecutionContext() override;

  ProgramPage& Page() { return page_; }
  // While a display line ("= expression") runs, the status line texts are its result and go to
  // the host as text; otherwise they go to the status line.
  void SetShowing(bool on) { showing_ = on; }
  CommandHost& Host() { return host_; }

  // NameEnvironment
  bool HasWorkfile() const override { return true; }
  NamedObjectInfo FindObject(const vstring& name) const override;
  int MemberClass(const vstring& objectName, const vstring& member) const override;
  void SubstituteBraces(vstring& text) const override;
  void SubstituteProgramVariables(vstring& text) const override;
  object* NewVariableValue(int32_t symbolClass) override;

  // EvaluatorHost: the current workfile page itself, except inside subroutines, whose frames
  // come first.
  ObjectHolder* CurrentPage() override;
  void SubstituteName(vstring& name) override;
  void StatusLine(const vstring& text) override;
  bool ShowDefaultView(object& obj) override;
  void LogEvaluation(const vstring& text) override;

private:
  ProgramPage page_;
  bool showing_ = false;
  CommandHost& host_;
};

// A number as programs show it: "NA" when missing, else up to 15 significant digits.
std::string program_number_text(double value);
