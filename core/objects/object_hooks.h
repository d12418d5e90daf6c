#pragma once
// What named objects need of the layers above them, as small interfaces those layers implement:
// the page that holds objects (the workfile layer), a dependency specification (the series
// layer), and the program environment (command language, windows, preview, settings).
#include <cstdint>
#include <vector>

#include "core/objects/update_stamp.h"
#include "platform/tabrixcommon/vstring.h"

class nobject;
class object;

// An object's auto-update formula or link; owned by the object's header.
class DependencySpec {
public:
  virtual ~DependencySpec() = default;
  virtual int OnAddUse() { return 0; }
  virtual void Changed(int64_t argument) {}
  virtual bool DependsOn(const nobject& other) const { return false; }
  virtual vstring Text() const { return vstring(); }
  // The objects (or placeholders) the owner reads directly; none for records without sources.
  virtual std::vector<nobject*> SourceList() const { return {}; }
  // A view that shows the owner leaves it. True when the record existed only to serve that view
  // and goes with it.
  virtual bool ForgetView(const nobject& view) { return DependsOn(view); }
};

// An owned record of a derived type that goes with the object's header.
class HeaderCompanion {
public:
  virtual ~HeaderCompanion() = default;
};

// A page (or another container) that holds named objects.
class ObjectHolder {
public:
  enum class List { Main, Secondary };
  virtual ~ObjectHolder() = default;
  virtual bool Contains(const nobject& obj) const = 0;
  // Pages that carry this flag are trusted without a containment test.
  virtual bool NoCheck() const { return false; }
  // The page that stands for this container (itself for a page).
  virtual ObjectHolder* OwningPage() { return this; }
  // Exact look-up of an upper-case name.
  virtual nobject* FindObject(const vstring& name) = 0;
  virtual bool InList(const nobject& obj, List list) const = 0;
  virtual bool AddToList(nobject& obj, List list) = 0;
  virtual bool RemoveFromList(nobject& obj, List list) = 0;
  virtual bool HasList(List list) const { return list == List::Main; }
  virtual void MarkChanged() = 0;
  // Tells the objects that depend on obj that it changes (the series layer walks them).
  virtual void NotifyDependents(nobject& obj) {}
  virtual void SetUpdateStamp(const UpdateStamp& stamp) {}
  virtual void MarkWindowModified() {}
  virtual nobject* CurrentSampleObject() const { return nullptr; }
  virtual void SetSampleChanged() {}
  // 0 for the first of the page's three built-in objects, 1 or 2 for the others, else -1.
  virtual int BuiltinIndex(const nobject& obj) const { return -1; }
  virtual vstring SampleFrequencyText() const { return vstring(); }
  // The page's wide test: whether series views there show wide by default.
  virtual bool WideTest() const { return false; }
  // The text of the page's current sample (for history entries).
  virtual vstring CurrentSampleText() const { return vstring(); }
  // The page's next free name built from base: base followed by 01, 02, ...
  virtual vstring NextFreeName(const vstring& base) const;
  // The series layer's rename within a page (it refuses names a group refers to); the default
  // is the base placement.
  virtual bool RenameObject(nobject& obj, const vstring& name, bool check, bool visible);
};

// The program around the objects. The default answers for a program without windows or a
// running command program; messages go to the status line and errors are reported there.
class ObjectEnvironment {
public:
  virtual ~ObjectEnvironment() = default;
  virtual ObjectHolder* CurrentPage() { return nullptr; }
  // The program-wide containment switch of the workfile layer.
  virtual bool ContainmentSwitch() const { return false; }
  virtual bool ProgramRunning() const { return false; }
  // Whether a question may be asked: no program runs and someone can answer. Otherwise the
  // caller takes the answer a program gets, without asking.
  virtual bool MayAsk() const { return !ProgramRunning(); }
  // A Yes/No question captioned with the product name: 6 Yes, 7 No (2 Cancel).
  virtual int AskYesNo(const vstring& question) { return 6; }
  virtual void StatusMessage(const vstring& text);
  virtual void ReportError();
  // Running programs forget an object that leaves its name or is destroyed.
  virtual void ObjectLeaves(nobject& obj) {}
  virtual void ObjectDestroyed(nobject& obj) {}
  virtual void PreviewRefresh(nobject& obj) {}
  virtual bool SuppressModifiedMarks() const { return false; }
  virtual bool HistoryEnabled() const { return true; }
  // The program's date style: 1 day first, 2 year first, else month first.
  virtual int DateStyle() const { return 0; }
  // One of the two built-in objects of any open workfile entry.
  virtual bool IsPageBuiltinAnywhere(const nobject& obj) const { return false; }
  virtual void CloseObjectWindow(nobject& obj) {}
  virtual void OpenObjectWindow(nobject& obj) {}
  // A new model object whose specification is text (the model layer); null without one.
  virtual nobject* CreateModel(const vstring& specification) { return nullptr; }
  // The default data folder of the settings.
  virtual vstring DefaultFolder() const { return vstring("."); }
  // The label view of an object (the tables layer); null without one.
  virtual object* MakeLabelView(nobject& obj) { return nullptr; }
  // Rebuilds a live graph from the current data before DISPLAY copies it (the graph layer).
  virtual void RefreshLiveGraph(nobject& graph) {}
  // Records a command text that a view was built from (the command log of the program).
  virtual void RecordCommand(const vstring& text, uint32_t colour) {}
};

// The installed environment (never null: a default one serves until the program installs its own).
ObjectEnvironment& object_environment();
void set_object_environment(ObjectEnvironment* env);  // not owned; null restores the default

// Whether a question takes the answer a program gets, without asking: a program runs, or the
// environment may not ask (input piped in, nobody at a terminal).
bool answer_without_asking();
