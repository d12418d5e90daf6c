/*
 * Turns a declaration line into a new, refilled or kept object in the command page. The line is
 * first split into kind, sizes, name, method and remaining text, and the kind then decides the
 * path. Series and workfile declarations are handed on as other commands, while groups, samples
 * and spools have their own functions and the remaining kinds share declare_plain. New objects are
 * held by a unique_ptr until the page or the untitled display takes them, so an early return frees
 * them. Failures are reported through the shared error state.
 */
#include "lang/object_commands/object_command_options.h"
#include "lang/object_commands/object_declarations.h"

#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_processor.h"
#include "lang/command/command_split.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/untitled_objects.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

using namespace object_cmd;

namespace {

inline constexpr int kSampleNameTries = 21;

// The order must match ObjectKindIndex and the code table in kind_type_code, because a position
// found here is used as the kind itself. The order also settles which kind an ambiguous
// abbreviation means.
const char* const kKindNames[] = {"EQUATION", "FACTOR", "GEOMAP", "GRAPH", "GROUP", "LOGL", "MATRIX-VECTOR-COEF",
                                  "MODEL", "POOL", "SAMPLE", "SCALAR", "SERIES", "SERIES LINK", "SERIES ALPHA",
                                  "SPOOL", "SSPACE", "STRING", "SVECTOR", "SYSTEM", "TABLE", "TEXT", "VALMAP",
                                  "VAR", "USEROBJ", "WORKFILE", "PROGRAM"};

// One parsed line: EQUATION EQ1.LS Y C X gives the name EQ1, the method LS and the rest "Y C X".
struct Declaration {
  int kind = kKindNone;
  int typeCode = 0;
  std::string kindWord;
  std::vector<std::string> sizes;
  std::string name;    // upper case, empty for an unnamed object
  std::string method;  // with its options, as "LS(N)"
  std::string rest;    // after the name, as typed
};

void not_available(const std::string& word) {
  SetErrorText(kErrNamedMessage, vstring(word + " objects are not available in this version of Tabrix"), vstring());
}

// The existing object under the name; a different kind is error wrongKindCode.
bool check_existing(ObjectHolder& page, const Declaration& d, int wrongKindCode, nobject*& existing) {
  // An unnamed declaration never matches an existing object, so the kind check passes.
  existing = d.name.empty() ? nullptr : page.FindObject(vstring(d.name));
  if (existing && existing->TypeCode() != d.typeCode) {
    SetErrorText(wrongKindCode, vstring(d.name), vstring());
    return false;
  }
  return true;
}

std::unique_ptr<nobject> create_kind(const Declaration& d) {
  // A kind without a registered creator is reported by the word the user typed, before any request
  // is built.
  if (!has_object_creator(d.typeCode)) {
    not_available(d.kindWord);
    return nullptr;
  }
  ObjectCreateRequest request;
  request.typeCode = d.typeCode;
  request.name = vstring(d.name);
  request.sizes = d.sizes;
  return std::unique_ptr<nobject>(create_object_of_type(request));
}

// Runs the declaration's method on the named object (EQUATION EQ1.LS Y C X estimates EQ1).
void run_declared_method(ExecutionHandler& handler, const Declaration& d) {
  if (d.method.empty() || ErrorCode()) return;
  // The method goes back through the command processor as a DO line, here "DO EQ1.LS Y C X".
  run_command(handler, vstring("DO " + d.name + "." + d.method + (d.rest.empty() ? "" : " " + d.rest)));
}

// Kinds that are made empty and named (or shown when unnamed); an existing object of the kind is
// kept when keepExisting, else replaced.
void declare_plain(ExecutionHandler& handler, ObjectHolder& page, const Declaration& d, bool keepExisting) {
  nobject* existing = nullptr;
  if (!check_existing(page, d, kErrOtherType, existing)) return;
  // The kept object is not rebuilt, but a method on the line still runs on it.
  if (existing && keepExisting) {
    run_declared_method(handler, d);
    return;
  }
  std::unique_ptr<nobject> obj = create_kind(d);
  if (!obj) return;
  if (d.name.empty()) {
    present_untitled_object(handler, std::move(obj));
    return;
  }
  // If the page refuses the object, the unique_ptr still owns it and destroys it on return.
  if (!place_replacing(page, *obj, d.name)) return;
  // The page owns the object from here on. The plain pointer is kept only so that the object can
  // be deleted if its method fails.
  nobject* stored = obj.release();
  run_declared_method(handler, d);
  // A new object whose filling failed leaves the page again.
  if (ErrorCode() && !d.method.empty()) {
    // The error is set aside during the deletion and put back afterwards, so the user sees why the
    // method failed and not what the deletion did to the error state.
    ErrorState saved;
    SaveError(saved);
    ClearError();
    delete_from_page(page, *stored);
    RestoreError(saved);
  }
}

void declare_group(ExecutionHandler& handler, ObjectHolder& page, const Declaration& d) {
  workfile* wf = as_workfile_page(&page);
  if (!wf) {
    SetError(kErrNoWorkfile);
    return;
  }
  nobject* existing = nullptr;
  if (!check_existing(page, d, kErrWrongType, existing)) return;
  if (d.name.empty() && d.rest.empty()) {
    // The Series List prompt would ask for the members.
    SetError(kErrBatchIncomplete);
    return;
  }
  auto group = std::make_unique<series_list>(wf);
  ListParseOptions options;
  options.wildcards = true;
  // The members are parsed into a temporary group first, so a bad list returns before an existing
  // group is touched.
  if (!d.rest.empty() && !group->Parse(vstring(upper_outside_quotes(d.rest)), options)) return;
  if (existing) {
    // The parse above checked the members; the group keeps its identity and takes them.
    auto* target = static_cast<series_list*>(existing);
    // The old members go before the new ones are parsed in. With no member list, an existing group
    // ends up empty.
    target->Clear();
    if (!d.rest.empty()) target->Parse(vstring(upper_outside_quotes(d.rest)), options);
    target->MarkModified();
    return;
  }
  if (d.name.empty()) {
    present_untitled_object(handler, std::move(group));
    return;
  }
  // Ownership is given up only once the page has taken the group.
  if (place_replacing(page, *group, d.name)) group.release();
}

void declare_sample(ObjectHolder& page, const Declaration& d) {
  workfile* wf = as_workfile_page(&page);
  if (!wf) {
    SetError(kErrNoWorkfile);
    return;
  }
  nobject* existing = nullptr;
  if (!check_existing(page, d, kErrWrongType, existing)) return;
  auto s = std::make_unique<sample>(wf);
  // The new sample starts as a copy of the page's current one, and a declaration without text
  // keeps it so.
  if (const sample* current = wf->CurrentSample()) s->Assign(*current);
  if (!d.rest.empty() && !s->Set(vstring(d.rest), 0, false)) {
    // A refused sample text must leave an error behind, so a syntax error is set when Set gave
    // none of its own.
    if (!ErrorCode()) SetErrorText(kErrSyntax, vstring(d.rest), vstring());
    return;
  }
  std::string name = d.name;
  // An unnamed sample takes the first free name from SMPL1 to SMPL21: with SMPL1 and SMPL2 in use
  // it becomes SMPL3. A given name skips the loop.
  for (int n = 1; name.empty() && n <= kSampleNameTries; ++n) {
    const std::string candidate = "SMPL" + std::to_string(n);
    if (!page.FindObject(vstring(candidate))) name = candidate;
  }
  if (name.empty()) {
    SetErrorText(kErrAlreadyExists, vstring("SMPL" + std::to_string(kSampleNameTries)), vstring());
    return;
  }
  if (place_replacing(page, *s, name)) s.release();
}

void declare_spool(ExecutionHandler& handler, ObjectHolder& page, const Declaration& d) {
  nobject* existing = nullptr;
  if (!check_existing(page, d, kErrWrongType, existing)) return;
  // An existing spool is left as it is, and unlike with declare_plain no method runs on it.
  if (!existing) declare_plain(handler, page, d, true);
}

// The series kinds belong to the series commands.
void forward_series(ExecutionHandler& handler, const Declaration& d, const CommandParts& parts, bool isNew) {
  const std::string word = d.kind == kKindAlpha ? "ALPHA" : "SERIES";
  if (!has_command_handler(word) && !isNew) {
    not_available(word);
    return;
  }
  std::string line = word;
  if (!parts.options.Empty() && !isNew) line += "(" + options_text(parts.options.ParserWords()) + ")";
  // After NEW the rest still begins with the kind word, which is dropped because the line already
  // has it: NEW SERIES X becomes SERIES X.
  run_command(handler, vstring(line + " " + (isNew ? rest_after_first_word(parts.rest) : parts.rest)));
}

bool parse_declaration(const CommandParts& parts, bool isNew, Declaration& d) {
  std::string rest = parts.rest;
  std::string word = parts.word;
  d.sizes = parts.options.ParserWords();
  if (isNew) {
    const std::vector<std::string> words = command_words(rest);
    word = words.empty() ? std::string() : upper_ascii(words.front());
    rest = rest_after_first_word(rest);
    std::string bare;
    // After NEW the sizes belong to the kind word and not to the command, as in NEW MATRIX(2,3) M,
    // so they are split off that word.
    split_word_options(word, bare, d.sizes);
    word = bare;
  }
  d.kindWord = word;
  d.kind = resolve_kind_word(word);
  d.typeCode = kind_type_code(d.kind, word);
  // An unknown kind is not a parse failure; the caller picks the error, depending on whether a
  // word was given at all.
  if (d.kind == kKindNone) return true;
  ObjectMethodParts split;
  if (!split_object_method(rest, split)) return false;
  d.name = upper_outside_quotes(split.object);
  if (!split.method.empty()) d.method = split.method + (split.hasMethodOptions ? "(" + options_text(split.optionWords) + ")" : "");
  d.rest = split.rest;
  if (!d.name.empty() && !valid_object_name(d.name)) {
    SetErrorText(kErrIllegalName, vstring(d.name), vstring());
    return false;
  }
  return true;
}

}  // namespace

int resolve_kind_word(const std::string& rawWord) {
  const std::string word = upper_ascii(rawWord);
  if (word.empty()) return kKindNone;
  // ALPHA needs its own test because the name list holds it as "SERIES ALPHA", which does not
  // begin with that word.
  if (word == "ALPHA") return kKindAlpha;
  // Only as many letters as the word has are compared, and the first match wins: "G" is GEOMAP,
  // "GR" is GRAPH and "GRO" is GROUP.
  for (int i = 0; i < static_cast<int>(std::size(kKindNames)); ++i)
    if (std::string(kKindNames[i]).compare(0, word.size(), word) == 0) return i;
  if (word == "MATRIX" || word == "VECTOR" || word == "COEF" || word == "SYM" || word == "ROWVECTOR") return kKindMatrix;
  if (word == "STATESPACE") return kKindSSpace;
  if (word == "LINK") return kKindSeriesLink;
  return kKindNone;
}

int kind_type_code(int kind, const std::string& rawWord) {
  // Indexed by kind, so a kind added to the enum needs its code at the same position here.
  static const int kCodes[] = {kObjEquation, kObjFactor, kObjGeomap, kObjGraph, kObjGroup, kObjLogl, kObjMatrix,
                               kObjModel, kObjPool, kObjSample, kObjScalar, kObjSeries, kObjLink, kObjAlpha,
                               kObjSpool, kObjSspace, kObjString, kObjSVector, kObjSystem, kObjTable, kObjText,
                               kObjValmap, kObjVar, kObjUserObj, kObjWorkfile, kObjProgram};
  // This also catches kKindNone, which is -1 and would index before the table.
  if (kind < 0 || kind >= static_cast<int>(std::size(kCodes))) return 0;
  // Several object types share this kind, so the word decides between them. An abbreviation such
  // as MAT falls through to the plain matrix.
  if (kind == kKindMatrix) {
    const std::string word = upper_ascii(rawWord);
    if (word == "VECTOR") return kObjVector;
    if (word == "ROWVECTOR") return kObjRowVector;
    if (word == "COEF") return kObjCoef;
    if (word == "SYM") return kObjSym;
    return kObjMatrix;
  }
  return kCodes[kind];
}

void declare_object_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  const bool isNew = parts.word == "NEW";
  Declaration d;
  if (!parse_declaration(parts, isNew, d)) return;
  if (d.kind == kKindNone) {
    // NEW alone opens the New Object dialog; the terminal cannot show it.
    if (d.kindWord.empty()) SetError(kErrBatchIncomplete);
    else SetErrorText(kErrNotDefined, vstring(d.kindWord), vstring());
    return;
  }
  // Series and workfile lines leave before a page is required, so whether one is needed is up to
  // the commands they are passed to.
  if (d.kind == kKindSeries || d.kind == kKindAlpha) {
    forward_series(handler, d, parts, isNew);
    return;
  }
  if (d.kind == kKindWorkfile) {
    run_command(handler, vstring("WFCREATE " + d.rest));
    return;
  }
  const bool assignment = d.rest.find('=') != std::string::npos;
  if (assignment && (d.kind == kKindMatrix || d.kind == kKindTable || d.kind == kKindScalar || d.kind == kKindString)) {
    // Assignments to these kinds are statements of the matrix language, not declarations.
    SetErrorText(kErrSyntax, vstring(), vstring());
    return;
  }
  ObjectHolder* page = require_command_page(handler);
  if (!page) return;
  switch (d.kind) {
    case kKindGroup: declare_group(handler, *page, d); break;
    case kKindSample: declare_sample(*page, d); break;
    case kKindSpool: declare_spool(handler, *page, d); break;
    case kKindText:
    case kKindEquation:
    case kKindVar:
    case kKindSystem:
    case kKindModel:
    case kKindPool:
    case kKindLogL:
    case kKindSSpace:
    case kKindFactor:
    case kKindGeoMap:
    case kKindGraph:
      // Estimation and text objects keep what they hold when declared again.
      declare_plain(handler, *page, d, true);
      break;
    // The other kinds, such as matrices, scalars, strings and value maps, are made afresh, and an
    // existing object of the same name and kind is replaced.
    default: declare_plain(handler, *page, d, false); break;
  }
}

void register_object_declaration_commands() {
  // All these words share one handler, which tells NEW from the others by the command word.
  for (const char* word : {"NEW", "GROUP", "SAMPLE", "TEXT", "SPOOL", "VALMAP", "EQUATION", "GRAPH", "MODEL",
                           "SYSTEM", "VAR", "POOL", "LOGL", "SSPACE", "STATESPACE", "FACTOR", "GEOMAP", "LINK",
                           "USEROBJ"})
    register_command(word, declare_object_command, kDeclarationOptions);
}
