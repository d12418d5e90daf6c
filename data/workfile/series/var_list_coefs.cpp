// Lists filled from names: members of lists that are not series lists (elements of coefficient
// vectors and matrices), the coefficient references of estimators and the output series of
// procedures.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/integer_text.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::split_words;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

// These are TypeCode() results; 43 is also the member kind of a coef_list.
constexpr int kTypeSym = 40;
constexpr int kTypeMatrix = 41;
constexpr int kTypeVector = 42;
constexpr int kTypeCoef = 43;
constexpr int kTypeRowVector = 49;

// Code 38 is a series_list and is left out. Codes 37 and 39, coef_list and var_list, do fall in
// the range; AddNamed's cast to BaseMatrix gives null for them and ends in the invalid index
// error.
bool matrix_like_type(int type) { return (type >= 36 && type <= 45 && type != 38) || type == kTypeRowVector; }

vstring indexed_name(const vstring& name, int k) { return vstring(name.str() + "(" + std::to_string(k) + ")"); }

}  // namespace

// Splits the element into an upper-case name and comma-separated arguments, finds or makes the
// object, turns the arguments into one index and builds the member name from it. " b( 3 )" becomes
// the name B with the argument 3. Returns the index of the entry, or -1 with an error set, except
// that a list without a page gives -1 without one.
int var_list::AddNamed(const vstring& elementText, bool create, bool allowDuplicate, int position) {
  if (ErrorCode() || !page_) return -1;
  const std::string element = trim_spaces_and_tabs(elementText.str());
  const size_t open = element.find('(');
  const std::string name = upper_ascii(trim_spaces_and_tabs(element.substr(0, open)));
  std::vector<std::string> args;
  if (open != std::string::npos) {
    const size_t close = element.rfind(')');
    // Without a closing parenthesis, the rest of the element counts as arguments.
    const std::string inside = element.substr(open + 1, close == std::string::npos || close < open ? std::string::npos
                                                                                                : close - open - 1);
    size_t from = 0;
    // Pushes at least one argument, so empty parentheses give one empty text, which is not the
    // same as no arguments.
    for (;;) {
      const size_t comma = inside.find(',', from);
      args.push_back(trim_spaces_and_tabs(inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  nobject* obj = name.empty() ? nullptr : page_->FindObject(vstring(name), 0, false);
  if (obj) {
    // Kind 0 takes any object, and kind 44 takes anything that reports itself a series, whatever
    // its type code.
    const bool accepted = memberKind_ == 0 || memberKind_ == obj->TypeCode() || (memberKind_ == 44 && obj->IsSeries());
    if (!accepted) {
      if (create) {
        SetErrorText(kErrWrongType, vstring(name), vstring());
        return -1;
      }
      // Without create, an object of the wrong kind is treated as absent and ends in the
      // not-defined error below.
      obj = nullptr;
    }
  }
  if (!obj) {
    if (memberKind_ == 44 && create && check_object_name(name.c_str(), false) == 0) {
      auto made = std::make_unique<series>(*page_);
      made->SetName(vstring(name), false);
      // The raw pointer is taken before the move, since the page owns the series afterwards.
      obj = made.get();
      page_->AddObject(std::move(made));
    } else {
      SetErrorText(name.find("::") != std::string::npos && memberKind_ == 44 && create ? kErrNotFound : kErrNotDefined,
                   vstring(name.empty() ? element : name), vstring());
      return -1;
    }
  }
  // Stored in the entry's lag field with two meanings: a real lag for series, a 0-based element
  // index for vectors and matrices. The lag functions are therefore meaningful only for lists of
  // series.
  int index = 0;
  const int type = obj->TypeCode();
  if (obj->IsSeries() || type == kTypeSampleObject) {
    if (args.size() > 1) {
      SetErrorText(kErrIllegalLag, vstring(), vstring(element));
      return -1;
    }
    long lag = 0;
    if (args.size() == 1 && !eval_integer_text(vstring(args[0]), lag)) {
      // Clears any error left by the evaluation, so that the index error is the one reported.
      ClearError();
      SetErrorText(kErrInvalidIndex, vstring(args[0]), vstring(name));
      return -1;
    }
    index = static_cast<int>(lag);
  } else if (matrix_like_type(type)) {
    auto* m = dynamic_cast<BaseMatrix*>(obj);
    // Missing arguments default to 1: for a matrix, M(2) is row 2 of column 1.
    long i = 1, j = 1;
    bool ok = m != nullptr;
    if (ok && !args.empty()) ok = eval_integer_text(vstring(args[0]), i);
    if (ok && args.size() > 1) ok = eval_integer_text(vstring(args[1]), j);
    // Vectors count their elements with one index; matrices are column-major.
    const bool vectorLike = type == kTypeVector || type == kTypeCoef || type == kTypeRowVector;
    // The range check comes before the index is computed. A vector accepts a second argument only
    // if it is 1.
    if (ok) ok = vectorLike ? (i >= 1 && i <= m->Length() && j == 1) : (i >= 1 && i <= m->Rows() && j >= 1 && j <= m->Cols());
    if (!ok) {
      ClearError();
      SetErrorText(kErrInvalidIndex, vstring(args.empty() ? std::string() : trim_spaces_and_tabs(element.substr(open))), vstring(name));
      return -1;
    }
    // In a matrix of 4 rows, M(2,3) gives (2-1) + (3-1)*4 = 9.
    index = static_cast<int>((i - 1) + (vectorLike ? 0 : (j - 1) * m->Rows()));
  }
  // The same rule as in Add: duplicates are looked for only when appending. Add is then called
  // with duplicates allowed, as the search is already done here.
  const bool appending = position < 0 || position >= Count();
  if (!allowDuplicate && appending)
    for (int k = 0; k < Count(); ++k)
      if (members_[static_cast<size_t>(k)].object == obj && members_[static_cast<size_t>(k)].lag == index) return k;
  vstring memberName = obj->GetName();
  if (type == kTypeSym || type == kTypeMatrix) {
    const auto* m = static_cast<const BaseMatrix*>(dynamic_cast<BaseMatrix*>(obj));
    const int rows = std::max(m->Rows(), 1);
    // Reverses the column-major index: with 4 rows, 9 gives row 9 % 4 + 1 = 2 and column 9 / 4 + 1
    // = 3.
    memberName = vstring(memberName.str() + "(" + std::to_string(index % rows + 1) + "," + std::to_string(index / rows + 1) + ")");
  } else {
    const auto* m = dynamic_cast<const BaseMatrix*>(obj);
    const bool several = memberKind_ == kTypeCoef && m && m->Length() > 1;
    // Elements of vectors and coefficient vectors are named with their index even for the first
    // one, so index 0 of C is C(1). Other objects keep their plain name at index 0. A series shows
    // its lag unchanged.
    if (index != 0 || type == kTypeVector || type == kTypeCoef || several)
      memberName = indexed_name(memberName, obj->IsSeries() ? index : index + 1);
  }
  return Add(obj, index, memberName, true, position, false);
}

// Options not passed in keep their ListParseOptions defaults. For lists of other kinds,
// includeConstant and linkMode have no effect.
int var_list::AddFromText(const vstring& element, bool create, bool allowDuplicate, int position, bool includeConstant,
                          int linkMode) {
  if (memberKind_ != 44) return AddNamed(element, create, allowDuplicate, position);
  ListParseOptions o;
  o.create = create;
  o.allowDuplicate = allowDuplicate;
  o.position = position;
  o.includeConstant = includeConstant;
  o.linkMode = linkMode;
  return AddSpec(element, o);
}

// Stops at the first word that fails; members added before it stay in the list.
bool var_list::ParseNames(const vstring& text, bool create, bool allowDuplicate, int linkMode) {
  if (ErrorCode()) return false;
  for (const std::string& w : split_words(text.isNull() ? std::string() : text.str(), {false, true, false})) {
    AddFromText(vstring(w), create, allowDuplicate, -1, true, linkMode);
    if (ErrorCode()) return false;
  }
  members_.shrink_to_fit();
  return true;
}

// A constructor cannot return the result of ParseNames, so the caller has to look at the error
// state to learn whether every word was taken.
coef_list::coef_list(workfile* page, const vstring& words) : var_list(page, 43, 30) {
  ParseNames(words, false, false, 1);
}

// Coefficients already in the list are not added again, so the count can grow by less than n.
// Nothing is added for n of 0 or less.
bool var_list::AddCoefs(int n, int first) {
  if (ErrorCode()) return false;
  members_.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = first; i < first + n; ++i) {
    AddFromText(indexed_name(vstring("C"), i), false, false, -1, true, 1);
    if (ErrorCode()) return false;
  }
  return true;
}

bool var_list::BindCoefVector(const vstring& nameIn, int n, int first, int extra) {
  if (ErrorCode() || !page_) return false;
  // With first 3, n 5 and extra 2, last is 7 and the vector needs 9 rows, but only elements 3 to 7
  // become members.
  const int last = first + n - 1;
  if (last <= 0) return true;
  const vstring name(upper_ascii(trim_spaces_and_tabs(nameIn.str())));
  // The default vector is never enlarged here and extra is not applied to it. An index beyond its
  // end is reported as too many parameters instead.
  if (name == "C") {
    if (AddCoefs(n, first)) return true;
    if (ErrorCode() == kErrInvalidIndex) {
      ClearError();
      SetErrorText(kErrSizeError, vstring(), vstring(": too many parameters for default coefficient vector"));
    }
    return false;
  }
  nobject* obj = page_->FindReplaceable(name, 0, false);
  // A null result with an error pending ends the call; a null result without one means the name is
  // free and the vector is made.
  if (ErrorCode()) return false;
  if (!obj) {
    auto made = std::make_unique<coefficient>(last + extra);
    made->SetName(name, false);
    obj = made.get();
    if (!page_->AddObject(std::move(made))) return false;
  } else if (obj->TypeCode() != kTypeCoef) {
    SetErrorText(kErrWrongType, vstring("'" + name.str() + "'"), vstring("for use as a coefficient vector"));
    return false;
  } else if (auto* m = dynamic_cast<BaseMatrix*>(obj); m->Rows() < last + extra) {
    if (!m->Resize(1, last + extra, 0.0, true)) return false;
  }
  members_.reserve(members_.size() + static_cast<size_t>(n));
  for (int i = first; i <= last; ++i) {
    AddFromText(indexed_name(name, i), false, false, -1, true, 1);
    if (ErrorCode()) return false;
  }
  return true;
}

// Takes at most n words and ignores the rest; fewer words give fewer series without an error, so
// the caller should compare Count().
bool var_list::MakeOutputSeries(int n, bool newSeries, bool namePrefixes, const vstring& names, bool allowLagged,
                                bool keepCase) {
  if (ErrorCode() || !page_) return false;
  const std::vector<std::string> words = split_words(names.isNull() ? std::string() : names.str(), {false, true, false});
  for (int k = 0; k < n && k < static_cast<int>(words.size()); ++k) {
    std::string word = keepCase ? words[static_cast<size_t>(k)] : upper_ascii(words[static_cast<size_t>(k)]);
    if (newSeries) {
      // The new series is not put on the page: the list owns it, and the word serves only as the
      // member name.
      Add(new series(*page_), 0, vstring(word), false, -1, true);
      continue;
    }
    if (namePrefixes) word = page_->LookupName(vstring(word)).str();
    nobject* existing = page_->FindObject(vstring(upper_ascii(word)), 0, false);
    if (existing && !existing->IsSeries()) {
      SetErrorText(kErrWrongType, vstring(word), vstring());
      break;
    }
    // Duplicates are not allowed in these options, so a repeated word leaves the count unchanged.
    // That is how it is detected, and it becomes the duplicate name error below.
    const int before = Count();
    ListParseOptions o;
    o.create = true;
    o.includeConstant = false;
    o.lagRanges = false;
    AddSpec(vstring(word), o);
    if (!ErrorCode() && Count() == before) SetError(kErrSameDestination);
    if (ErrorCode() == kErrSameDestination) {
      ClearError();
      SetErrorText(kErrDuplicateName, vstring(), vstring("in list of series"));
    }
    if (ErrorCode()) break;
    // Cuts off a lag, so X(-1) is checked as X.
    const std::string base = upper_ascii(word.substr(0, word.find('(')));
    if (!page_->FindReplaceable(vstring(base), 0, false) && !ErrorCode())
      SetErrorText(kErrMayNotModify, vstring(base), vstring());
    if (ErrorCode()) break;
  }
  if (!allowLagged && !ErrorCode()) {
    // Covers the whole list, including members from before this call. The error names the first
    // member whose lag has the largest size.
    const int largest = LargestAbsLag();
    if (largest != 0)
      for (const ListMember& m : members_)
        if (std::abs(m.lag) == largest) {
          SetErrorText(kErrNotAllowed, vstring("Lags and leads"), vstring("in output series " + upper_ascii(m.name.str())));
          break;
        }
  }
  // Runs after a failure too, so the objects of members already in the list are marked modified in
  // either case.
  for (const ListMember& m : members_)
    if (m.object) m.object->MarkModified();
  return ErrorCode() == 0;
}

// The series belong to the list and are not added to the page. The duplicate search is skipped,
// since each object is new.
void series_list::AddNewSeries(int n) {
  if (ErrorCode() || !page_) return;
  for (int i = 0; i < n; ++i) Add(new series(*page_), 0, vstring(), true, -1, true);
}
