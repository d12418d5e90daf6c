/*
 * Manages views of objects: their link to a source object, their place in a window, their button
 * bars and the calls that create them. A view answers holder and name queries through its source
 * where it has one. Sources, windows and panes are held as plain pointers, so links have to be
 * cleared when a view or bar goes away, while the current button bar is owned by the view. The
 * creation functions keep the object in use during the call and then give the returned view a
 * source if it lacks one.
 */
#include "core/objects/view_object.h"

#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"

namespace {

ViewPrintRedirect g_printRedirect = nullptr;
int g_viewDepth = 0;

// Source type codes whose views never carry a link: spool, user object, directed graph, map and
// the two diagram kinds.
constexpr int kUnlinkableSources[] = {18, 20, 47, 48, 216, 217};
constexpr uint8_t kSeriesNoLinkBit = 16;

// The view that a procedure or MakeView returned shows the object when it forgot to say so.
void adopt_view(nobject& obj, object* result) {
  auto* view = dynamic_cast<viewObject*>(result);
  // The cast gives null for a null result or one that is not a view. A view that already has a
  // source keeps it.
  if (!view || view->Source()) return;
  if (!obj.GetWindow() && view->WindowlessRequest()) view->WindowlessHook();
  view->SetSource(&obj);
}

}  // namespace

bool ButtonBar::Has(int command) const {
  return std::find(commands_.begin(), commands_.end(), command) != commands_.end();
}

void ButtonBar::Add(int command) {
  if (!Has(command)) commands_.push_back(command);
}

void ButtonBar::Remove(int command) {
  commands_.erase(std::remove(commands_.begin(), commands_.end(), command), commands_.end());
}

std::unique_ptr<ButtonBar> ButtonBar::Clone() const {
  auto copy = std::make_unique<ButtonBar>(commands_, false);
  copy->flags_ = flags_;
  return copy;
}

void set_view_print_redirect(ViewPrintRedirect hook) { g_printRedirect = hook; }

viewObject::viewObject(uint64_t dataBytes) : nobject(dataBytes) {}

viewObject::~viewObject() {
  // Pane and window may have moved on to another view or bar, so each is told to forget only what
  // still belongs to this view.
  if (pane_ && pane_->ShownView() == this) pane_->ForgetView();
  if (currentBar_ && window_ && window_->Bar() == currentBar_.get()) window_->ForgetBar();
}

// Asks the source first, then the object held by the window, then the base class. The comparisons
// with this stop a view that is its own source or held object from calling itself without end.
ObjectHolder* viewObject::GetHolder(int flags) {
  if (source_ && source_ != this) return source_->GetHolder(flags);
  if (window_) {
    nobject* held = window_->HeldObject();
    if (held && held != this) return held->GetHolder(flags);
  }
  return nobject::GetHolder(flags);
}

vstring viewObject::CommandName() const {
  if (source_ && source_ != this) return source_->CommandName();
  return nobject::CommandName();
}

nobject* viewObject::Copy() { return FreezeView(); }

void viewObject::Print(PrintTarget*) { object_environment().StatusMessage(vstring("This object does not print.")); }

void viewObject::PrintOrRedirect(PrintTarget* target) {
  // A hook that returns true has dealt with the printing, and Print is then skipped.
  if (g_printRedirect && g_printRedirect(*this)) return;
  Print(target);
}

bool viewObject::DetachSource() {
  nobject* source = source_;
  source_ = nullptr;
  if (source && source->header()) {
    // A reference to the header's pointer, so that setting it to null after the delete clears the
    // header itself. The record is deleted only when ForgetView returns true.
    DependencySpec*& dependency = source->header()->dependency;
    if (dependency && dependency->ForgetView(*this)) {
      delete dependency;
      dependency = nullptr;
    }
  }
  return true;
}

ButtonBar* viewObject::CurrentButtonBar() {
  // The assigned bar is cloned on first use, so later changes to the current bar leave it as it
  // was. With neither bar set the result is null.
  if (!currentBar_ && assignedBar_) currentBar_ = assignedBar_->Clone();
  return currentBar_.get();
}

void viewObject::SetCurrentButtonBar(std::unique_ptr<ButtonBar> bar) {
  if (bar.get() == currentBar_.get()) {
    (void)bar.release();  // the same bar: already owned
    return;
  }
  // The window must let go of the old bar before the assignment below destroys it.
  if (currentBar_ && window_ && window_->Bar() == currentBar_.get()) window_->ForgetBar();
  currentBar_ = std::move(bar);
}

// Returns the view's own bar, with flags cleared and the OLE update button matching the present
// state. The client may belong to this view or to another view that the window holds.
ButtonBar* viewObject::PrepareButtonBar(ButtonBar* bar) {
  if (!bar) return nullptr;
  std::unique_ptr<ButtonBar> own;
  if (bar->IsShared() || bar != currentBar_.get()) {
    // A bar that is not ours (shared, or handed in) is copied so the original stays unchanged.
    own = bar->Clone();
    bar = own.get();
  }
  bar->SetFlags(0);
  const bool client = HasOleClient() || (window_ && window_->HeldObject() && window_->HeldObject() != this &&
                                         dynamic_cast<viewObject*>(window_->HeldObject()) &&
                                         static_cast<viewObject*>(window_->HeldObject())->HasOleClient());
  if (client)
    bar->Add(kButtonOleUpdate);
  else
    bar->Remove(kButtonOleUpdate);
  // Installing the copy comes last because it destroys the former current bar, which can be the
  // very bar passed in when that one is shared.
  if (own) SetCurrentButtonBar(std::move(own));
  return currentBar_.get();
}

void viewObject::EndOperation() {
  if (ErrorCode()) ReportError();
  inOperation_ = 0;
}

bool viewObject::CanLink(int typeCode) const {
  (void)typeCode;
  // View codes 0 and 1 can link only when the second view code is the same: 1 with 1 passes this
  // test, 1 with 0 does not.
  if ((viewCode_ == 0 || viewCode_ == 1) && viewCode_ != secondViewCode_) return false;
  if (std::find(std::begin(kUnlinkableSources), std::end(kUnlinkableSources), sourceType_) !=
      std::end(kUnlinkableSources))
    return false;
  if (source_ && source_->TypeCode() == kTypeSeries && (source_->GetFlagByte(0) & kSeriesNoLinkBit)) return false;
  return true;
}

bool viewObject::ReopenSource(nobject* obj) {
  nobject* target = obj ? obj : source_;
  if (!target) return false;
  // The holder is looked up before the fields are cleared, since GetHolder goes through source_
  // and window_. On failure the view keeps its links.
  if (!GetHolder()) return false;
  window_ = nullptr;
  pane_ = nullptr;
  source_ = nullptr;
  target->OpenWindow();
  return true;
}

void viewObject::PostToWindow(int code, std::unique_ptr<object> item) {
  if (host_ && host_->HasWindow()) host_->Post(kMessageViewPost, code, std::move(item));
  // Without a window the item goes with the unique_ptr here.
}

int view_building_depth() { return g_viewDepth; }

nobject* make_object_view(nobject& obj, int code, int flags) {
  // The destructor lowers the depth on every way out, exceptions included. A view built while
  // another is being built sees a depth of 2.
  struct DepthScope {
    DepthScope() { ++g_viewDepth; }
    ~DepthScope() { --g_viewDepth; }
  } depth;
  // The use count is raised so that obj stays in use while MakeView runs and its result is
  // adopted.
  obj.AddUse();
  vstring command;
  nobject* view = obj.MakeView(code, flags, &command);
  adopt_view(obj, view);
  if (!command.isNull() && !command.str().empty())
    object_environment().RecordCommand(command, kRecordedCommandColour);
  // With this error pending the use taken above is not given back, so obj is not touched again.
  if (ErrorCode() != kErrUserObjectGone) obj.Release();
  return view;
}

object* run_object_procedure(nobject& obj, int& code, std::string_view method, const std::vector<std::string>& words,
                             const vstring& text) {
  // The use is held until adopt_view has finished, because that step still reads obj and may store
  // its address in the returned view.
  obj.AddUse();
  object* result = run_object_method(obj, code, method, words, text);
  adopt_view(obj, result);
  obj.Release();
  return result;
}
