/*
 * Keeps named objects in one map and answers the page queries of an expression engine from it. The
 * Add calls build a fresh Object of one kind and store it under its name, which destroys any
 * object stored there before. Find turns an entry into a reference whose handle is the address of
 * that object. Calls that take a handle either cast it back or search the map for the address, so
 * a handle is good until its name is deleted or added again. Members, value maps, hooks and the
 * start year are public fields that the queries read directly.
 */
#include "lang/expr/tests/memory_page.h"

#include <algorithm>

#include "core/base/date_pair.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

MemoryPage::MemoryPage(int observations, int sections, int periodsPerYear)
    : n_(observations), sections_(sections), periods_(periodsPerYear) {}

bool MemoryPage::HasObs(int i, int k) const {
  const long j = static_cast<long>(i) + k;
  // The range check must come before SectionOf, whose division gives an answer for rows that do
  // not exist. With 6 rows in 2 sections, row -1 would land in section 0. Inside the range,
  // HasObs(3, -1) is still false, because row 2 is in section 0 and row 3 in section 1.
  if (i < 0 || i >= n_ || j < 0 || j >= n_) return false;
  return SectionOf(i) == SectionOf(static_cast<int>(j));
}

ExprObjectRef MemoryPage::Find(const std::string& name) {
  auto hook = onFind.find(name);
  // The hook runs before the lookup, so an object that it adds or replaces is the one found below.
  if (hook != onFind.end()) hook->second();
  ExprObjectRef ref;
  auto it = objects_.find(name);
  if (it == objects_.end()) return ref;
  Object& o = *it->second;
  ref.kind = o.kind;
  ref.handle = &o;
  ref.readOnly = readOnly_.count(name) != 0;
  if (o.kind == ExprObjectKind::kSeries || o.kind == ExprObjectKind::kCoefVector) {
    ref.values = o.values.data();
    ref.length = static_cast<int>(o.values.size());
  }
  ref.scalar = o.scalar;
  ref.text = o.text;
  if (o.kind == ExprObjectKind::kGroup) {
    auto members = std::make_shared<std::vector<ExprGroupMember>>();
    for (const auto& [member, lag] : o.group) {
      ExprGroupMember m;
      // The lag goes into the name and into m.lag, but the value pointer set below is not shifted:
      // X with lag -1 is named "X(-1)" and still points at row 0 of X.
      m.name = lag == 0 ? member : member + "(" + std::to_string(lag) + ")";
      m.lag = lag;
      auto found = objects_.find(member);
      if (found != objects_.end() && found->second->kind == ExprObjectKind::kSeries) m.values = found->second->values.data();
      if (found != objects_.end() && found->second->kind == ExprObjectKind::kAlpha) m.alpha = found->second.get();
      members->push_back(m);
    }
    ref.members = std::move(members);
  }
  return ref;
}

ExprObjectRef MemoryPage::CreateSeries(const std::string& name, bool alpha) {
  if (alpha) AddAlpha(name, std::vector<std::string>(static_cast<size_t>(n_)));
  else AddSeries(name, std::vector<double>(static_cast<size_t>(n_), dNA));
  return Find(name);
}

bool MemoryPage::Delete(void* handle) {
  // The return straight after erase matters, since the loop must not advance an erased iterator.
  for (auto it = objects_.begin(); it != objects_.end(); ++it) {
    if (it->second.get() == handle) {
      objects_.erase(it);
      ++deletions_;
      return true;
    }
  }
  return false;
}

std::string MemoryPage::AlphaAt(void* handle, int row) const {
  return static_cast<Object*>(handle)->texts[static_cast<size_t>(row)];
}

void MemoryPage::SetAlphaAt(void* handle, int row, const std::string& text) {
  static_cast<Object*>(handle)->texts[static_cast<size_t>(row)] = text;
}

std::vector<double>& MemoryPage::AddSeries(const std::string& name, std::vector<double> values) {
  auto o = std::make_unique<Object>();
  o->kind = ExprObjectKind::kSeries;
  // A short list is padded with NA and a long one is cut, so the series has n_ rows whatever was
  // passed.
  values.resize(static_cast<size_t>(n_), dNA);
  o->values = std::move(values);
  // Moving the unique_ptr into the map does not move the Object, so this reference stays valid
  // until the name is replaced or deleted.
  auto& ref = o->values;
  objects_[name] = std::move(o);
  return ref;
}

std::vector<std::string>& MemoryPage::AddAlpha(const std::string& name, std::vector<std::string> values) {
  auto o = std::make_unique<Object>();
  o->kind = ExprObjectKind::kAlpha;
  values.resize(static_cast<size_t>(n_));
  o->texts = std::move(values);
  auto& ref = o->texts;
  objects_[name] = std::move(o);
  return ref;
}

void MemoryPage::AddScalar(const std::string& name, double v) {
  auto o = std::make_unique<Object>();
  o->kind = ExprObjectKind::kScalar;
  o->scalar = v;
  objects_[name] = std::move(o);
}

std::vector<double>& MemoryPage::AddCoefs(const std::string& name, int length) {
  auto o = std::make_unique<Object>();
  o->kind = ExprObjectKind::kCoefVector;
  o->values.assign(static_cast<size_t>(length), 0.0);
  auto& ref = o->values;
  objects_[name] = std::move(o);
  return ref;
}

void MemoryPage::AddString(const std::string& name, const std::string& text) {
  auto o = std::make_unique<Object>();
  o->kind = ExprObjectKind::kString;
  o->text = text;
  objects_[name] = std::move(o);
}

DatePair MemoryPage::ObsDate(int row, bool end) const {
  if (startYear <= 0 || row < 0 || row >= n_) return DatePair();
  const int p = PeriodPosition(row);
  const int months = periods_ == 12 ? 1 : 12 / std::max(periods_, 1);
  // Counts months from January of startYear. On a quarterly page starting in 2000, position 5
  // gives 5 * 3 = 15, which is year 2001 and month 4.
  const int index = p * months;
  DatePair d;
  date_from_ymd(d, startYear + index / 12, index % 12 + 1, 1, false);
  d.ms = 0;
  if (end) {
    DatePair next;
    const int after = index + months;
    date_from_ymd(next, startYear + after / 12, after % 12 + 1, 1, false);
    // The day before the next period's first day is the last day of this one, whatever the month's
    // length. The time is then set to the last millisecond of that day.
    d.day = next.day - 1;
    d.ms = 86399999;
  }
  return d;
}

std::string MemoryPage::SampleObjectSpec(void* handle) const {
  for (const auto& [name, object] : objects_) {
    if (object.get() == handle && object->kind == ExprObjectKind::kSample) return object->text;
  }
  return std::string();
}

void MemoryPage::AddSample(const std::string& name, const std::string& spec) {
  auto o = std::make_unique<Object>();
  o->kind = ExprObjectKind::kSample;
  o->text = spec;
  objects_[name] = std::move(o);
}

void MemoryPage::AddGroup(const std::string& name, std::vector<std::pair<std::string, int>> members) {
  auto o = std::make_unique<Object>();
  o->kind = ExprObjectKind::kGroup;
  o->group = std::move(members);
  objects_[name] = std::move(o);
}

// A series without a formula has empty text, so it gives the same answer as an unknown handle.
std::string MemoryPage::FormulaOf(void* handle) const {
  for (const auto& [name, object] : objects_) {
    if (object.get() == handle && object->kind == ExprObjectKind::kSeries) return object->text;
  }
  return std::string();
}

int MemoryPage::MemberToken(const std::string& object, const std::string& member) {
  // The form with an argument is tried first and gives 263 whatever its isText says. A plain entry
  // gives 264 for text and 263 otherwise. A missing member gives 1401 when the object is known and
  // 0 when it is not.
  if (members.count(object + "." + member + "(*)")) return 263;
  auto it = members.find(object + "." + member);
  if (it != members.end()) return it->second.isText ? 264 : 263;
  return objects_.count(object) || members.count(object + ".@NAME") ? 1401 : 0;
}

bool MemoryPage::MemberValue(const std::string& object, const std::string& member, const std::string& argument,
                             ExprMemberValue& out, const std::string&) {
  auto withArgument = members.find(object + "." + member + "(*)");
  if (withArgument != members.end()) {
    out = withArgument->second;
    // The argument is appended to the copy in out, so the stored text is the same for the next
    // call.
    out.text += argument;
    return true;
  }
  auto it = members.find(object + "." + member);
  if (it == members.end()) {
    SetErrorText(105, vstring(member), vstring(object));
    return false;
  }
  out = it->second;
  return true;
}

std::shared_ptr<const ExprValueMap> MemoryPage::FindValueMap(const std::string& name) {
  auto it = valueMaps.find(name);
  return it == valueMaps.end() ? nullptr : it->second;
}

std::shared_ptr<const ExprValueMap> MemoryPage::AttachedValueMap(void* series) {
  for (const auto& [name, object] : objects_) {
    if (object.get() != series) continue;
    auto it = attachedValueMaps.find(name);
    return it == attachedValueMaps.end() ? nullptr : FindValueMap(it->second);
  }
  return nullptr;
}
