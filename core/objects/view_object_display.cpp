// The display path of named objects: ShowView, which prepares a view a command made, and DISPLAY,
// which resolves "name.member.view(options)" to a view owned by the display.
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nob_label.h"
#include "core/objects/object_method.h"
#include "core/objects/view_object.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

constexpr int kTypeLiveGraph = 19;
constexpr int kLabelViewCode = 199;
constexpr int kMaxViewOptions = 20;

vstring g_lastDisplayed;  // a name: the object may go before the next DISPLAY
DefaultViewMaker g_defaultViewMaker = nullptr;

// The "."-separated parts of a path; dots inside parentheses belong to the options.
std::vector<std::string> path_parts(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  for (char c : path) {
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == '.' && depth == 0) {
      parts.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  parts.push_back(current);
  return parts;
}

// The path up to the first blank outside parentheses; what follows are the command's options.
std::string first_path_word(const std::string& line) {
  int depth = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '(') ++depth;
    if (line[i] == ')' && depth > 0) --depth;
    if ((line[i] == ' ' || line[i] == '\t') && depth == 0) return line.substr(0, i);
  }
  return line;
}

// "word(a, b)" into the word and its argument text.
void split_call(const std::string& part, std::string& word, std::string& argument) {
  const size_t open = part.find('(');
  word = trim_spaces_and_tabs(part.substr(0, open));
  argument.clear();
  if (open == std::string::npos) return;
  const size_t close = part.rfind(')');
  argument = trim_spaces_and_tabs(part.substr(open + 1, close == std::string::npos || close < open ? std::string::npos
                                                                                       : close - open - 1));
}

// The chain of objects the path walks through; temporaries are owned here.
class PathChain {
public:
  explicit PathChain(object* start) : current_(start) {}
  object* Current() const { return current_; }
  // A result that is a named object of a page is not ours; anything else made on the way is.
  void Advance(object* next, bool owned) {
    if (owned) owned_.emplace_back(next);
    current_ = next;
  }
  void Advance(std::unique_ptr<object> next) {
    current_ = next.get();
    owned_.push_back(std::move(next));
  }
  // Takes the current object out of the chain's ownership (null when the chain does not own it).
  object* ReleaseCurrent() {
    for (auto& o : owned_)
      if (o.get() == current_) return o.release();
    return nullptr;
  }

private:
  object* current_;
  std::vector<std::unique_ptr<object>> owned_;
};

bool is_temporary(const object* made, const object* from) {
  if (!made || made == from) return false;
  const auto* named = dynamic_cast<const nobject*>(made);
  return !named || named->GetName().isNull() || named->GetName().str().empty();
}

}  // namespace

const ButtonBar& display_button_bar() {
  static const ButtonBar bar({}, true);
  return bar;
}

const ButtonBar& label_button_bar() {
  static const ButtonBar bar({}, true);
  return bar;
}

vstring last_displayed_name() { return g_lastDisplayed; }

void set_default_view_maker(DefaultViewMaker maker) { g_defaultViewMaker = maker; }

object* nobject::ShowView(int code, object* view, const void* buttonBar, int errorMode, vstring* commandOut) {
  if (!view && !ErrorCode()) {
    if (code != kLabelViewCode) return nullptr;
    view = object_environment().MakeLabelView(*this);
    buttonBar = &label_button_bar();
    if (commandOut) *commandOut = CommandName() + ".label";
  }
  if (view && !ErrorCode()) {
    if (auto* v = dynamic_cast<viewObject*>(view)) {
      const auto* bar = static_cast<const ButtonBar*>(buttonBar ? buttonBar : ClassInfo().buttonBar);
      v->SetViewCode(code < 1 ? 0 : code);
      v->SetButtonBar(bar);
    }
    return view;
  }
  if (view && view != this) delete view;
  if (errorMode == 1) {
    ReportError();
  } else if (errorMode == 0) {
    ClearError();
  } else {
    return nullptr;
  }
  if (code != 0) return MakeView(0, 1, nullptr);
  SetLastView(0);
  return nullptr;
}

object* display_object_path(nobject& self, const vstring& text) {
  if (ErrorCode()) return nullptr;
  const std::string line = trim_spaces_and_tabs(text.isNull() ? std::string() : text.str());
  const std::string first = first_path_word(line);
  std::vector<std::string> parts = path_parts(first);
  ObjectHolder* page = self.GetHolder();
  nobject* named = page ? page->FindObject(text_upper(vstring(trim_spaces_and_tabs(parts[0])))) : nullptr;
  if (!named) {
    SetErrorText(kErrNoElementReference, vstring(), vstring(first));
    return nullptr;
  }
  PathChain chain(named);
  size_t next = 1;

  // Members: each result object becomes the current object; a part that is no member starts the views.
  for (; next < parts.size(); ++next) {
    std::string word, argument;
    split_call(parts[next], word, argument);
    int code = 0;
    chain.Current()->LookupMember(vstring(word), &code);
    if (code == 0) break;
    MemberResult result;
    chain.Current()->GetAttribute(result, vstring(word), vstring(argument), code);
    if (ErrorCode() == kErrNotMember) {
      ClearError();
      break;
    }
    if (ErrorCode()) return nullptr;
    if (result.kind != MemberResult::Kind::Object || !result.value) {
      SetErrorText(kErrNoElementReference, vstring(), vstring(first));
      return nullptr;
    }
    chain.Advance(std::move(result.value));
  }

  // Views: each part is a view word with its options.
  for (; next < parts.size(); ++next) {
    auto* current = dynamic_cast<nobject*>(chain.Current());
    std::string word;
    std::vector<std::string> options;
    // At most 20 options of a view are kept.
    if (!split_method_call(parts[next], word, options, kMaxViewOptions)) {
      SetErrorText(kErrNotFound, vstring(first), vstring());
      return nullptr;
    }
    object* view = nullptr;
    if (current) {
      int code = current->ViewCodeByName(vstring(word));
      if (!ErrorCode()) {
        view = run_object_method(*current, code, word, options, vstring());
        // An option the view does not take is reported as such.
        if (ErrorCode() == kErrUnknownOption || ErrorCode() == kErrInvalidOption) return nullptr;
        if (!view && !ErrorCode()) view = current->MakeView(code, 1, nullptr);
      }
    }
    if (ErrorCode() || !view) {
      if (view && is_temporary(view, current)) delete view;
      SetErrorText(kErrNotFound, vstring(first), vstring());
      return nullptr;
    }
    chain.Advance(view, is_temporary(view, current));
  }

  auto* current = dynamic_cast<nobject*>(chain.Current());
  if (current && !current->IsView() && !current->IsGraph()) {
    object* view = current->MakeView(0, 1, nullptr);
    if (!view && !ErrorCode() && g_defaultViewMaker) view = g_defaultViewMaker(*current);
    if (ErrorCode()) {
      if (view && is_temporary(view, current)) delete view;
      return nullptr;
    }
    if (view) chain.Advance(view, is_temporary(view, current));
  }
  auto* shown = dynamic_cast<nobject*>(chain.Current());
  if (!shown || (!shown->IsView() && !shown->IsGraph())) {
    SetErrorText(kErrNoElementReference, vstring(), vstring(first));
    return nullptr;
  }

  nobject* result = nullptr;
  if (shown->TypeCode() == kTypeLiveGraph) {
    object_environment().RefreshLiveGraph(*shown);
    result = shown->Copy();
  } else {
    auto* view = dynamic_cast<viewObject*>(shown);
    const bool madeNow = view && view->MadeHere() && shown != named;
    if (madeNow) {
      object* owned = chain.ReleaseCurrent();
      result = owned ? shown : shown->Copy();
    } else {
      result = shown->Copy();
    }
  }
  if (ErrorCode() || !result) {
    delete result;
    if (!ErrorCode()) SetErrorText(kErrNoElementReference, vstring(), vstring(first));
    return nullptr;
  }
  if (auto* v = dynamic_cast<viewObject*>(result)) {
    v->SetMadeHere(true);
    v->SetOwnedByDisplay(true);
    v->SetButtonBar(&display_button_bar());
  }
  g_lastDisplayed = named->GetName();
  return result;
}
