/*
 * Gives programs and typed commands a place to find and keep their objects, and turns results into
 * text for the host. ProgramPage looks a name up in the innermost frame first, then in the open
 * workfile page or, with none open, in its own list. ExecutionContext builds on that page to
 * answer questions about names, members and the current page. Frames hold only pointers to the
 * alias map and the local list, so both must outlive the frame, and each PushFrame needs its
 * PopFrame.
 */
#include "lang/command/execution_handler_context.h"

#include <algorithm>
#include <cstdio>

#include "core/errors/status_line.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/command/command_entry.h"
#include "lang/command/symbol_table.h"
#include "platform/tabrixcommon/na.h"

ProgramPage::~ProgramPage() {
  // The list is emptied before the deletes, so code that reaches back into this page meanwhile
  // finds objects_ empty and cannot disturb the loop.
  std::vector<nobject*> owned;
  owned.swap(objects_);
  for (nobject* obj : owned) delete obj;
}

// Asked afresh at each use, so opening or closing a workfile takes effect with the next lookup.
ObjectHolder* ProgramPage::WorkfilePage() { return current_workfile(); }

namespace {

// Token classes of member words (the scanner and parser give them their grammar).
constexpr int kMemberScalarClass = 263;
constexpr int kMemberMatrixClass = 264;
constexpr int kMemberTwoArgumentClass = 265;

// The local objects of the innermost frame, when it is a local subroutine's.
std::vector<nobject*>* local_objects(const std::vector<ProgramPage::Frame>& frames) {
  // Null both outside subroutines and inside a global one, so callers treat those two cases alike
  // and use the page.
  return frames.empty() ? nullptr : frames.back().locals;
}

// A matrix, vector or other numeric object as rows of numbers, one line per row.
std::string matrix_rows_text(object& obj) {
  auto* m = dynamic_cast<vmatrix*>(&obj);
  if (!m) return obj.TypeWord().str() + "\n";
  std::string text;
  for (int r = 0; r < m->Rows(); ++r) {
    for (int c = 0; c < m->Cols(); ++c) {
      // Element takes the column before the row. A missing element prints as NA, which keeps the
      // columns of the row aligned.
      const double* v = m->Element(c, r);
      text += (c ? "\t" : "") + program_number_text(v ? *v : dNA);
    }
    text += "\n";
  }
  return text;
}

// A series as its observations of the page's current sample, one line each: the observation's
// label, a tab and the value (the text of an alpha series).
std::string series_rows_text(series& s) {
  workfile* page = s.Page();
  if (!page) return {};
  const sample* current = page->CurrentSample();
  const auto* alpha = dynamic_cast<const seriesAlpha*>(&s);
  std::string text;
  for (int t = 0; t < page->ObsCount(); ++t) {
    // Without a current sample every observation is written.
    if (current && !current->IsIncluded(t)) continue;
    text += page->ObsText(t).str() + "\t" + (alpha ? alpha->Get(t).str() : program_number_text(s.Value(t))) + "\n";
  }
  return text;
}

}  // namespace

// Searches the locals of all frames, not just the top one, so an object of a calling subroutine
// still counts as held. With a workfile open its page has the last word, and objects_ is not
// consulted.
bool ProgramPage::Contains(const nobject& obj) const {
  for (const Frame& f : frames_)
    if (f.locals && std::find(f.locals->begin(), f.locals->end(), &obj) != f.locals->end()) return true;
  if (ObjectHolder* page = WorkfilePage()) return page->Contains(obj);
  return std::find(objects_.begin(), objects_.end(), &obj) != objects_.end();
}

// Inside a local subroutine this page is the owner, because new objects go to the frame's local
// list; otherwise an open workfile page owns them.
ObjectHolder* ProgramPage::OwningPage() {
  ObjectHolder* page = WorkfilePage();
  return page && !local_objects(frames_) ? page : this;
}

nobject* ProgramPage::FindObject(const vstring& name) {
  if (!frames_.empty()) {
    const Frame& top = frames_.back();
    if (top.aliases) {
      auto it = top.aliases->find(name.str());
      // A matching alias ends the search, even when its target is not a named object and the
      // result is null.
      if (it != top.aliases->end()) return dynamic_cast<nobject*>(it->second);
    }
    if (top.locals) {
      for (nobject* obj : *top.locals)
        if (obj->GetName() == name) return obj;
      // A local subroutine sees only its parameters and its own objects; a page object of that
      // name is deliberately not found.
      return nullptr;
    }
  }
  if (ObjectHolder* page = WorkfilePage()) return page->FindObject(name);
  for (nobject* obj : objects_)
    if (obj->GetName() == name) return obj;
  return nullptr;
}

// Stores in the same order of preference that FindObject searches: locals, workfile page, own
// list. The list argument matters only to the workfile page.
bool ProgramPage::AddToList(nobject& obj, List list) {
  if (std::vector<nobject*>* locals = local_objects(frames_)) locals->push_back(&obj);
  else if (ObjectHolder* page = WorkfilePage()) return page->AddToList(obj, list);
  else objects_.push_back(&obj);
  return true;
}

// Clears the pointer from every place that may hold it, and does nothing where it is absent. The
// object itself is not deleted.
bool ProgramPage::RemoveFromList(nobject& obj, List list) {
  for (Frame& f : frames_)
    if (f.locals) f.locals->erase(std::remove(f.locals->begin(), f.locals->end(), &obj), f.locals->end());
  if (ObjectHolder* page = WorkfilePage(); page && page->Contains(obj)) page->RemoveFromList(obj, list);
  objects_.erase(std::remove(objects_.begin(), objects_.end(), &obj), objects_.end());
  return true;
}

void ProgramPage::MarkChanged() {
  if (ObjectHolder* page = WorkfilePage()) page->MarkChanged();
}

bool ProgramPage::RenameObject(nobject& obj, const vstring& name, bool check, bool visible) {
  // Outside a local subroutine the object is placed in the workfile page, which then holds it.
  ObjectHolder* page = WorkfilePage();
  if (page && !local_objects(frames_)) return page->RenameObject(obj, name, check, visible);
  return ObjectHolder::RenameObject(obj, name, check, visible);
}

nobject* ProgramPage::CurrentSampleObject() const {
  ObjectHolder* page = WorkfilePage();
  return page ? page->CurrentSampleObject() : nullptr;
}

vstring ProgramPage::CurrentSampleText() const {
  ObjectHolder* page = WorkfilePage();
  return page ? page->CurrentSampleText() : vstring();
}

vstring ProgramPage::NextFreeName(const vstring& base) const {
  ObjectHolder* page = WorkfilePage();
  return page ? page->NextFreeName(base) : ObjectHolder::NextFreeName(base);
}

// With no workfile the answer is -1, which DeleteObject reads as not built in.
int ProgramPage::BuiltinIndex(const nobject& obj) const {
  ObjectHolder* page = WorkfilePage();
  return page ? page->BuiltinIndex(obj) : -1;
}

bool ProgramPage::DeleteObject(const vstring& name) {
  nobject* obj = FindObject(name);
  if (!obj || !Contains(*obj) || BuiltinIndex(*obj) >= 0) return false;
  // Taken off the lists before the delete, so none of them keeps a pointer to a destroyed object.
  RemoveFromList(*obj, List::Main);
  delete obj;
  return true;
}

ExecutionContext::~ExecutionContext() = default;

// Any subroutine, global or local, gets page_ here, so that parameter aliases are looked up first.
// OwningPage differs: it steps aside only for local ones.
ObjectHolder* ExecutionContext::CurrentPage() {
  ObjectHolder* page = ProgramPage::WorkfilePage();
  return page && !page_.InSubroutine() ? page : &page_;
}

NamedObjectInfo ExecutionContext::FindObject(const vstring& name) const {
  NamedObjectInfo info;
  if (nobject* obj = const_cast<ProgramPage&>(page_).FindObject(name)) {
    info.found = true;
    // A row vector is reported as a vector with columnVector false. The flag is true for every
    // other type too, so it means something only for vectors.
    info.typeCode = obj->TypeCode() == kObjRowVector ? kObjVector : obj->TypeCode();
    info.columnVector = obj->TypeCode() != kObjRowVector;
    info.subtypeCode = obj->SubtypeCode();
  }
  return info;
}

// Returns 0 both for a missing object and for a word the object does not know.
int ExecutionContext::MemberClass(const vstring& objectName, const vstring& member) const {
  nobject* obj = const_cast<ProgramPage&>(page_).FindObject(objectName);
  if (!obj) return 0;
  int code = 0;
  const int kind = obj->LookupMember(member, &code);
  if (kind == kMemberNumber && code == 0) return 0;  // the object does not know the word
  // Matrix-valued and two-argument members keep their class; every other member reads as a
  // scalar-valued one (which may also take one index).
  if (kind == kMemberMatrixClass || kind == kMemberTwoArgumentClass) return kind;
  return kMemberScalarClass;
}

void ExecutionContext::SubstituteBraces(vstring& text) const { substitute_braces(text, 0); }
void ExecutionContext::SubstituteProgramVariables(vstring& text) const { substitute_program_variables(text); }

// Each call makes a new object: a zero for a number variable, a blank text for any other class.
object* ExecutionContext::NewVariableValue(int32_t symbolClass) {
  if (symbolClass == kSymNumberVariable) return new Scalar(0.0);
  return new StringValue(vstring());
}

void ExecutionContext::SubstituteName(vstring& name) {
  // Braces go first, so a program variable that appears through their replacement is itself
  // replaced by the second step.
  substitute_braces(name, 0);
  substitute_program_variables(name);
}

void ExecutionContext::StatusLine(const vstring& text) {
  if (!showing_) {
    show_status_message(text);
    return;
  }
  if (!text.isNull()) host_.WriteLine(text.str());
}

// The value of a display line, as text.
bool ExecutionContext::ShowDefaultView(object& obj) {
  if (auto* str = dynamic_cast<StringObj*>(&obj)) host_.WriteLine(str->Text().str());
  else if (auto* s = dynamic_cast<series*>(&obj)) host_.WriteText(series_rows_text(*s));
  else host_.WriteText(matrix_rows_text(obj));
  return false;
}

void ExecutionContext::LogEvaluation(const vstring& text) { host_.WriteLine(text.str()); }

std::string program_number_text(double value) {
  if (IsNA(value)) return "NA";
  char buffer[64];
  // Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, where seventeen would give
  // 0.30000000000000004.
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}
