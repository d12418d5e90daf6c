#pragma once
// viewObject: a named object that an object window shows (tables, graphs, texts, spools, the
// label view, list views). A view is tied to the source object it shows, carries the button bar
// of its window, prints (or is redirected), and freezes into an independent object.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/objects/nobject.h"

// The button bar of a view window, kept as data: the commands it offers and its flags. A shared
// bar belongs to the window layer and is copied before a view changes it.
class ButtonBar {
public:
  ButtonBar() = default;
  explicit ButtonBar(std::vector<int> commands, bool shared = false)
      : commands_(std::move(commands)), shared_(shared) {}
  bool Has(int command) const;
  void Add(int command);
  void Remove(int command);
  const std::vector<int>& Commands() const { return commands_; }
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  bool IsShared() const { return shared_; }
  // A private copy: same commands and flags, not shared.
  std::unique_ptr<ButtonBar> Clone() const;

private:
  std::vector<int> commands_;
  uint32_t flags_ = 0;
  bool shared_ = false;
};

class viewObject;

// The window interfaces of views: the desktop host implements ViewPane, ViewWindow and ViewHost
// for the object windows it opens when a view is presented (see CommandHost in
// lang/command/command_host.h), and PrintTarget for its printer; the console host implements
// PrintTarget only.

// The pane of an object window that shows one view.
class ViewPane {
public:
  virtual ~ViewPane() = default;
  virtual viewObject* ShownView() const = 0;
  virtual void ForgetView() = 0;
};

// The object window that shows a view (the window layer implements it).
class ViewWindow {
public:
  virtual ~ViewWindow() = default;
  virtual ButtonBar* Bar() const = 0;
  virtual void ForgetBar() = 0;
  // The object the window holds as its own (null when none).
  virtual nobject* HeldObject() const { return nullptr; }
};

// The record of the window that hosts a view; messages posted to it reach the window's queue.
class ViewHost {
public:
  virtual ~ViewHost() = default;
  virtual bool HasWindow() const = 0;
  // The window takes the item and deletes it when it handles the message.
  virtual void Post(int message, int code, std::unique_ptr<object> item) = 0;
};

// Where a view prints; the host's printer implements it (the console's writes text on its output
// and renders pictures into files).
class PrintTarget {
public:
  virtual ~PrintTarget() = default;
  // The lines of a view that prints as text (tables, text objects).
  virtual void PrintText(const std::vector<std::string>& lines) = 0;
  // A view that prints as a picture (graphs); the target renders it.
  virtual void PrintPicture(viewObject& view) = 0;
};

// The print redirection of the output layer: true when it took the view (to a table or spool).
using ViewPrintRedirect = bool (*)(viewObject& view);
void set_view_print_redirect(ViewPrintRedirect hook);  // null removes it

inline constexpr int kButtonOleUpdate = 419;
inline constexpr int kMessageViewPost = 32807;
inline constexpr int kCopyKindView = 8;
inline constexpr int kDefaultViewExtent = 300;
inline constexpr uint32_t kRecordedCommandColour = 13403910;

class viewObject : public nobject {
public:
  explicit viewObject(uint64_t dataBytes = 0);
  ~viewObject() override;

  // ---- nobject replacements ----
  ObjectHolder* GetHolder(int flags = 0) override;
  vstring CommandName() const override;
  bool IsView() const override { return true; }
  // A copy of a view is its frozen form.
  nobject* Copy() override;

  // ---- own operations ----
  virtual void SaveMadeHere() { savedMadeHere_ = madeHere_; }
  virtual void RestoreMadeHere() { madeHere_ = savedMadeHere_; }
  // Views that print override it; the base reports that the object does not print.
  virtual void Print(PrintTarget* target);
  // An independent object (table, graph or text) made from what the view shows; null in the base.
  virtual nobject* FreezeView() { return nullptr; }
  virtual bool DetachSource();
  virtual int CopyKind() const { return kCopyKindView; }
  virtual double DisplayScale() const { return 1.0; }
  virtual int DefaultWidth() const { return kDefaultViewExtent; }
  virtual int DefaultHeight() const { return kDefaultViewExtent; }
  virtual std::pair<int, int> DefaultOrigin() const { return {0, 0}; }
  // The temporary object that the clipboard copy takes; the options are consumed.
  virtual nobject* MakeClipboardObject(std::unique_ptr<object> options) { return nullptr; }
  // Fills the copy options; 0 when nothing is copied.
  virtual int CopyOptions(object* options) { return 0; }
  virtual void TakeText(std::unique_ptr<vstring> text) {}
  virtual void SetViewValue(int32_t v) { viewValue_ = v; }
  virtual ButtonBar* CurrentButtonBar();
  virtual void SetCurrentButtonBar(std::unique_ptr<ButtonBar> bar);
  virtual ButtonBar* PrepareButtonBar(ButtonBar* bar);
  virtual void BeginOperation() { inOperation_ = 1; }
  // Called for a view made for an object that has no window (graphs use it).
  virtual void WindowlessHook() {}
  virtual void EndOperation();
  // Whether the view's OLE item (or that of the object its window holds) has a client.
  virtual bool HasOleClient() const { return false; }

  // ---- non-virtual operations ----
  // Prints through the print redirection when it takes the view, else by Print.
  void PrintOrRedirect(PrintTarget* target);
  void SetButtonBar(const ButtonBar* bar) { assignedBar_ = bar; }
  const ButtonBar* AssignedButtonBar() const { return assignedBar_; }
  // Drops the current bar without freeing it (graphs and spools hand their bar over).
  ButtonBar* ForgetButtonBar() { return currentBar_.release(); }
  bool CanLink(int typeCode) const;
  bool ReopenSource(nobject* obj);
  void PostToWindow(int code, std::unique_ptr<object> item);

  int32_t ViewCode() const { return viewCode_; }
  void SetViewCode(int32_t code) { viewCode_ = code; }
  int32_t SecondViewCode() const { return secondViewCode_; }
  void SetSecondViewCode(int32_t code) { secondViewCode_ = code; }
  int32_t SourceTypeCode() const { return sourceType_; }
  void SetSourceTypeCode(int32_t code) { sourceType_ = code; }
  ViewWindow* Window() const { return window_; }
  void SetViewWindow(ViewWindow* w) { window_ = w; }
  ViewPane* Pane() const { return pane_; }
  void SetPane(ViewPane* p) { pane_ = p; }
  nobject* Source() const { return source_; }
  void SetSource(nobject* source) { source_ = source; }
  using nobject::SetSource;  // the "Source" attribute stays reachable
  bool MadeHere() const { return madeHere_ != 0; }
  void SetMadeHere(bool v) { madeHere_ = v ? 1 : 0; }
  bool OwnedByDisplay() const { return ownedByDisplay_ != 0; }
  void SetOwnedByDisplay(bool v) { ownedByDisplay_ = v ? 1 : 0; }
  int32_t ViewValue() const { return viewValue_; }
  bool WindowlessRequest() const { return windowless_ != 0; }
  void SetWindowlessRequest(bool v) { windowless_ = v ? 1 : 0; }
  bool InOperation() const { return inOperation_ != 0; }
  ViewHost* Host() const { return host_; }
  void SetHost(ViewHost* host) { host_ = host; }

private:
  const ButtonBar* assignedBar_ = nullptr;
  std::unique_ptr<ButtonBar> currentBar_;
  int32_t viewCode_ = 0;
  int32_t secondViewCode_ = 0;
  int32_t sourceType_ = 0;
  ViewWindow* window_ = nullptr;
  ViewPane* pane_ = nullptr;
  nobject* source_ = nullptr;
  int32_t madeHere_ = 1;
  int32_t savedMadeHere_ = 0;
  int32_t ownedByDisplay_ = 0;
  int32_t viewValue_ = 1;
  int32_t windowless_ = 0;
  int32_t inOperation_ = 0;
  ViewHost* host_ = nullptr;
};

// Builds the view a command asks of an object; the command text MakeView gives is recorded.
nobject* make_object_view(nobject& obj, int code, int flags);
// Runs a procedure that may return a view, its option words filled as run_object_method fills
// them; a view without a source gets the object as source.
object* run_object_procedure(nobject& obj, int& code, std::string_view method, const std::vector<std::string>& words,
                             const vstring& text);
// The depth of nested view building (0 outside make_object_view).
int view_building_depth();

// The DISPLAY procedure: "name[.member...][.view(options)...]" looked up in obj's page; the
// result is a view owned by the display (a copy unless it was made for this command).
object* display_object_path(nobject& obj, const vstring& text);
// The name of the object DISPLAY showed last (empty before any).
vstring last_displayed_name();
// The default view DISPLAY takes for an object whose class makes none itself (the terminal's
// tables of data objects); null when there is none, and no error is then left pending. The
// application installs it.
using DefaultViewMaker = nobject* (*)(nobject& obj);
void set_default_view_maker(DefaultViewMaker maker);  // null removes it
// The button bars DISPLAY and the label view give their views (shared, owned by this layer).
const ButtonBar& display_button_bar();
const ButtonBar& label_button_bar();
