#include "lang/command/execution_handler_context.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "core/base/status_line.h"
#include "data/matrix/matrix_object.h"
#include "data/matrix/scalar_string_objects.h"
#include "data/matrix/string_value.h"
#include "lang/command/command_entry.h"
#include "lang/command/symbol_table.h"
#include "platform/tabrixcommon/na.h"

ProgramPage::~ProgramPage() {
  std::vector<nobject*> owned;
  owned.swap(objects_);
  for (nobject* obj : owned) delete obj;
}

bool ProgramPage::Contains(const nobject& obj) const {
  if (std::find(objects_.begin(), objects_.end(), &obj) != objects_.end()) return true;
  for (const Frame& f : frames_)
    if (f.locals && std::find(f.locals->begin(), f.locals->end(), &obj) != f.locals->end()) return true;
  return false;
}

nobject* ProgramPage::FindObject(const vstring& name) {
  if (!frames_.empty()) {
    const Frame& top = frames_.back();
    if (top.aliases) {
      auto it = top.aliases->find(name.str());
      if (it != top.aliases->end()) return dynamic_cast<nobject*>(it->second);
    }
    if (top.locals) {
      for (nobject* obj : *top.locals)
        if (obj->GetName() == name) return obj;
      return nullptr;
    }
  }
  for (nobject* obj : objects_)
    if (obj->GetName() == name) return obj;
  return nullptr;
}

bool ProgramPage::AddToList(nobject& obj, List) {
  if (!frames_.empty() && frames_.back().locals) frames_.back().locals->push_back(&obj);
  else objects_.push_back(&obj);
  return true;
}

bool ProgramPage::RemoveFromList(nobject& obj, List) {
  objects_.erase(std::remove(objects_.begin(), objects_.end(), &obj), objects_.end());
  for (Frame& f : frames_)
    if (f.locals) f.locals->erase(std::remove(f.locals->begin(), f.locals->end(), &obj), f.locals->end());
  return true;
}

bool ProgramPage::DeleteObject(const vstring& name) {
  nobject* obj = FindObject(name);
  if (!obj || !Contains(*obj)) return false;
  RemoveFromList(*obj, List::Main);
  delete obj;
  return true;
}

ExecutionContext::ExecutionContext(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
ExecutionContext::~ExecutionContext() = default;

NamedObjectInfo ExecutionContext::FindObject(const vstring& name) const {
  NamedObjectInfo info;
  if (nobject* obj = const_cast<ProgramPage&>(page_).FindObject(name)) {
    info.found = true;
    info.typeCode = obj->TypeCode() == kObjRowVector ? kObjVector : obj->TypeCode();
    info.columnVector = obj->TypeCode() != kObjRowVector;
    info.subtypeCode = obj->SubtypeCode();
  }
  return info;
}

void ExecutionContext::SubstituteBraces(vstring& text) const { substitute_braces(text, 0); }
void ExecutionContext::SubstituteProgramVariables(vstring& text) const { substitute_program_variables(text); }

object* ExecutionContext::NewVariableValue(int32_t symbolClass) {
  if (symbolClass == kSymNumberVariable) return new Scalar(0.0);
  return new StringValue(vstring());
}

void ExecutionContext::SubstituteName(vstring& name) {
  substitute_braces(name, 0);
  substitute_program_variables(name);
}

void ExecutionContext::StatusLine(const vstring& text) {
  if (!showing_) {
    show_status_message(text);
    return;
  }
  if (!text.isNull()) out_ << text.str() << "\n";
}

bool ExecutionContext::ShowDefaultView(object& obj) {
  if (auto* str = dynamic_cast<StringObj*>(&obj)) {
    out_ << str->Text().str() << "\n";
    return false;
  }
  write_matrix_rows(out_, obj);
  return false;
}

void ExecutionContext::LogEvaluation(const vstring& text) { out_ << text.str() << "\n"; }

std::string program_number_text(double value) {
  if (IsNA(value)) return "NA";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

void write_matrix_rows(std::ostream& out, object& obj) {
  auto* m = dynamic_cast<vmatrix*>(&obj);
  if (!m) {
    out << obj.TypeWord().str() << "\n";
    return;
  }
  for (int r = 0; r < m->Rows(); ++r) {
    for (int c = 0; c < m->Cols(); ++c) {
      const double* v = m->Element(c, r);
      out << (c ? "\t" : "") << program_number_text(v ? *v : dNA);
    }
    out << "\n";
  }
}
