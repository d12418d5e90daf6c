/*
 * Moves data between the series family (series, groups, alpha series) and the matrix family
 * (matrices, syms, vectors, svectors). Each command handler splits its text into words, fills a
 * ConversionRequest and passes it to convert_matrix_series, which finds the objects, checks their
 * types, makes a missing target and leaves the copying to copy_matrix_series. Failures travel
 * through the shared error state, not through return values. Type, sample and replacement checks
 * come before a target is made, and a failed copy deletes what was made for it.
 */
#include "lang/object_commands/matrix_series_commands.h"

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/name_rules.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/matrix/group_matrix_conversions.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_processor.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/object_command_options.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

constexpr int kNewAlphaWidth = 40;  // alpha series widen as texts need

bool matrix_like(int type) {
  return type == kObjSVector || type == kObjSym || type == kObjMatrix || type == kObjVector || type == kObjRowVector;
}
bool series_like(int type) { return type == kObjAlpha || type == kObjGroup || type == kObjSeries; }

// A link counts as the type of its target. Null gives kObjAll, so a target that does not exist yet
// still has a type to pass to the error report.
int type_of(const nobject* obj) {
  if (!obj) return kObjAll;
  return obj->TypeCode() == kObjLink ? obj->TargetTypeCode() : obj->TypeCode();
}

// "G(2)": the name and the 1-based integer in parentheses (0 without one).
bool split_member(const std::string& word, std::string& name, int& member) {
  member = 0;
  const size_t open = word.find('(');
  name = upper_ascii(trim_spaces_and_tabs(word.substr(0, open)));
  if (open == std::string::npos) return true;
  const std::string inside = trim_spaces_and_tabs(word.substr(open + 1, word.rfind(')') - open - 1));
  // Only digits closed by a final parenthesis pass: "g( 12 )" gives G and 12, while "G()", "G(-1)"
  // and "G(2)x" set the index error.
  bool digits = !inside.empty() && word.back() == ')';
  for (char c : inside) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) {
    SetErrorText(kErrInvalidIndex, vstring(inside), vstring(name));
    return false;
  }
  member = std::stoi(inside);
  return true;
}

// The type rule of both commands for one side: toMatrix is STOM's direction.
bool check_side(int type, bool toMatrix, bool isSource, int sourceType, int targetType) {
  // STOM's source and MTOS's target must be series-like, the other two sides matrix-like: for
  // MTOS's target, false == false gives true.
  const bool wantSeries = toMatrix == isSource;
  if (wantSeries ? series_like(type) : matrix_like(type)) return true;
  // A type of the opposite family gets the error of the command's direction, a type of neither
  // family the general operand error.
  if (matrix_like(type) || series_like(type)) SetError(toMatrix ? kErrStomMatrixSource : kErrMtosSeriesSource);
  else operand_type_error(kOperatorConvert, sourceType, targetType);
  return false;
}

// Names the object and lists it on the page; false (object freed) when that fails.
nobject* store_new(workfile& page, std::unique_ptr<nobject> obj, const vstring& name) {
  // Taken before the move, which leaves obj empty.
  nobject* raw = obj.get();
  if (!obj->SetName(name, true) || !page.AddObject(std::move(obj))) {
    if (!ErrorCode()) SetErrorText(kErrIllegalName, name, vstring());
    return nullptr;
  }
  return raw;
}

// The target the source's type calls for; created names are recorded so a failed copy can take
// them away again.
nobject* make_target(workfile& page, const nobject& source, const vstring& name, const vstring& prefix,
                     std::vector<vstring>& created) {
  std::unique_ptr<nobject> made;
  switch (type_of(&source)) {
    case kObjSVector: made = std::make_unique<seriesAlpha>(page, kNewAlphaWidth); break;
    case kObjAlpha: made = std::make_unique<vecAlpha>(1, 1); break;
    case kObjGroup: made = std::make_unique<Matrix>(1, 1); break;
    case kObjSeries: made = std::make_unique<Vector>(1, true); break;
    case kObjVector: case kObjRowVector: made = std::make_unique<series>(page); break;
    default: {  // a matrix or sym: one new series per column
      auto group = std::make_unique<series_list>(&page);
      const int columns = dynamic_cast<const vmatrix&>(source).Cols();
      for (int c = 0; c < columns; ++c) {
        const vstring seriesName = page.LookupName(prefix.isNull() ? vstring("SER") : prefix);
        nobject* s = store_new(page, std::make_unique<series>(page), seriesName);
        // The series made so far stay in created for the caller to delete; the unlisted group is
        // freed with its unique_ptr.
        if (!s) return nullptr;
        created.push_back(seriesName);
        group->Add(s, 0, vstring(), true, -1, false);
      }
      made = std::move(group);
    }
  }
  nobject* stored = store_new(page, std::move(made), name);
  if (stored) created.push_back(name);
  return stored;
}

// What a handler parsed from its words. Member 0 and empty sampleName or prefix mean not given,
// and prefix may still carry its quotes. MTOS clears toMatrix, STOMNA clears dropNA.
struct ConversionRequest {
  std::string source, target, sampleName, prefix;
  int sourceMember = 0, targetMember = 0;
  bool toMatrix = true, dropNA = true;
};

void convert_matrix_series(const ConversionRequest& request) {
  if (ErrorCode() || require_open_workbook()) return;
  workfile& page = *current_workfile();
  nobject* source = page.FindObject(vstring(request.source), 0, true);
  if (!source) return;
  nobject* target = page.FindObject(vstring(request.target), 0, false);
  // A missing target is no error, as it is made further down, but an existing one must also be
  // accepted by FindReplaceable.
  if (target && !page.FindReplaceable(vstring(request.target), 0, true)) return;
  const int sourceType = type_of(source), targetType = type_of(target);
  if (!check_side(sourceType, request.toMatrix, true, sourceType, targetType)) return;
  if (target && !check_side(targetType, request.toMatrix, false, sourceType, targetType)) return;
  const sample* smpl = nullptr;
  if (!request.sampleName.empty()) {
    // A name that does not lead to a sample object ends the command before a target is made; smpl
    // stays null only when no sample was named.
    smpl = dynamic_cast<const sample*>(page.FindObject(vstring(request.sampleName), kObjSample, true));
    if (!smpl) return;
  }
  std::vector<vstring> created;
  if (!target) {
    std::string prefix = request.prefix;
    if (prefix.size() >= 2 && prefix.front() == '"' && prefix.back() == '"') prefix = prefix.substr(1, prefix.size() - 2);
    target = make_target(page, *source, vstring(request.target), vstring(upper_ascii(prefix)), created);
  }
  MatrixSeriesCopy how;
  how.smpl = smpl;
  how.sourceMember = request.sourceMember;
  how.targetMember = request.targetMember;
  how.dropNA = request.dropNA;
  if (target && copy_matrix_series(*target, *source, how)) return;
  // What this command made goes again, the group before its series.
  const ErrorHolder failure;
  // For a new target from a two-column matrix, created holds first series, second series, group,
  // and is undone from the back. A target that existed before is not in the list, so this loop
  // leaves it alone.
  for (auto name = created.rbegin(); name != created.rend(); ++name) page.DeleteObject(*name, 0, false);
}

// The command's arguments: the words in parentheses (MTOS has a place for the prefix), or else
// the words after the command.
// Source and target are required: fewer than two words is a syntax error (empty result).
std::vector<std::string> arguments(const CommandParts& parts, bool prefixPlace) {
  std::vector<std::string> words;
  // Reading stops at the first empty place, so no returned word is empty and callers may look at
  // front() unchecked.
  for (const char* place : {"source", "target", "third", "fourth"}) {
    if (!prefixPlace && place == std::string_view("fourth")) break;
    std::string word = parts.options.Positional(place);
    if (word.empty()) break;
    words.push_back(std::move(word));
  }
  std::string word;
  // The words after the command count only when no options were given. The added space ends the
  // last word: "G1, M1" gives G1 at the comma and M1 at that space, and the blank between adds no
  // empty word.
  for (char c : parts.options.Empty() ? parts.rest + " " : std::string()) {
    if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (words.size() < 2) {
    SetError(kErrSyntax);
    words.clear();
  }
  return words;
}

}  // namespace

void stom_command(ExecutionHandler&, const CommandParts& parts) {
  const std::vector<std::string> words = arguments(parts, false);
  if (words.empty()) return;
  ConversionRequest request;
  if (!split_member(words[0], request.source, request.sourceMember)) return;
  request.target = upper_ascii(words[1]);
  if (words.size() > 2) request.sampleName = upper_ascii(words[2]);
  // STOM and STOMNA share this handler, so the command word alone decides how NAs are treated.
  request.dropNA = parts.word == "STOM";
  convert_matrix_series(request);
}

void mtos_command(ExecutionHandler&, const CommandParts& parts) {
  const std::vector<std::string> words = arguments(parts, true);
  if (words.empty()) return;
  ConversionRequest request;
  request.toMatrix = false;
  request.source = upper_ascii(words[0]);
  if (!split_member(words[1], request.target, request.targetMember)) return;
  // An opening quote marks the third word as the prefix; otherwise it is the sample and a fourth
  // word is the prefix. So M1, G1, "AB" sets only the prefix, and M1, G1, S1, AB sets both.
  if (words.size() > 2 && words[2].front() == '"') {
    request.prefix = words[2];
  } else if (words.size() > 2) {
    request.sampleName = upper_ascii(words[2]);
    if (words.size() > 3) request.prefix = words[3];
  }
  convert_matrix_series(request);
}

void register_matrix_series_commands() {
  register_command("STOM", stom_command, kStomOptions);
  register_command("STOMNA", stom_command, kStomOptions);
  register_command("MTOS", mtos_command, kMtosOptions);
}
