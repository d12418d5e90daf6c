#include "lang/object_commands/object_resolution.h"
#include "core/objects/object.h"

#include <cstdlib>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/command/command_split.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_outside_quotes;

using namespace object_cmd;

namespace {

nobject* default_group = nullptr;

// DEFAULTEQ and DEFAULTGROUP: the current equation and the group form's group.
nobject* default_object(ObjectHolder& page, const std::string& name) {
  if (name == "DEFAULTGROUP") return default_group;
  if (name != "DEFAULTEQ") return nullptr;
  workfile* wf = as_workfile_page(&page);
  return wf ? wf->ActiveEquation() : nullptr;
}

// Series and groups count as one kind in an object list, and so do both graph kinds.
int list_kind(const nobject& obj) {
  const int t = obj.TypeCode();
  if (t == kObjSeries || t == kObjAlpha || t == kObjGroup || t == kObjLink) return kObjGroup;
  if (t == kObjLiveGraph) return kObjGraph;
  return t;
}

// A list of objects: all of one kind, the first of them standing for the list.
nobject* object_list(ObjectHolder& page, const std::vector<std::string>& words) {
  nobject* first = nullptr;
  for (const std::string& word : words) {
    const std::vector<nobject*> found = match_objects(page, word);
    if (found.empty()) {
      SetErrorText(kErrNotDefined, vstring(word), vstring());
      return nullptr;
    }
    for (nobject* obj : found) {
      if (!first) first = obj;
      else if (list_kind(*obj) != list_kind(*first)) {
        SetError(kErrMixedObjectList);
        return nullptr;
      }
    }
  }
  return first;
}

// A list of series and series expressions as a temporary group of the page.
nobject* temporary_group(workfile& page, const std::string& text, std::unique_ptr<nobject>& temporary) {
  auto group = std::make_unique<series_list>(&page);
  ListParseOptions options;
  options.wildcards = true;
  if (!group->Parse(vstring(text), options)) return nullptr;
  if (group->Count() == 1 && group->Member(0) && !group->Entry(0).own && group->Lag(0) == 0)
    return group->Member(0);
  temporary = std::move(group);
  return temporary.get();
}

// A name, or "G(k)" for member k of group G (1-based); null when neither names an object. Options
// on anything but a group give the object with a method (X(2).LABEL), and nothing without one
// (X(-1) is a lag for the series list to read).
nobject* named_object(ObjectHolder& page, const std::string& word, bool withMethod) {
  std::string name;
  std::vector<std::string> options;
  if (!split_word_options(word, name, options)) return nullptr;
  nobject* obj = page.FindObject(vstring(name));
  if (!obj) obj = default_object(page, name);
  if (!obj || options.empty()) return obj;
  auto* group = dynamic_cast<var_list*>(obj);
  if (!group) return withMethod ? obj : nullptr;
  const long k = std::strtol(options.front().c_str(), nullptr, 10);
  if (k >= 1 && k <= group->Count() && !group->Entry(static_cast<int>(k - 1)).own) return group->Member(static_cast<int>(k - 1));
  return obj;
}

}  // namespace

nobject* resolve_command_object(ObjectHolder& page, const std::string& rawText, bool withMethod,
                                std::unique_ptr<nobject>& temporary) {
  const std::string text = upper_outside_quotes(rawText);
  if (text.empty()) {
    SetError(kErrNoObjectSpecified);
    return nullptr;
  }
  if (withMethod) {
    nobject* obj = named_object(page, text, true);
    if (!obj) SetErrorText(kErrNotDefined, vstring(text.substr(0, text.find('('))), vstring());
    return obj;
  }
  const std::vector<std::string> words = command_words(text);
  if (words.size() == 1 && !has_wildcards(words.front()))
    if (nobject* obj = named_object(page, words.front(), false)) return obj;
  if (workfile* wf = as_workfile_page(&page)) {
    if (nobject* obj = temporary_group(*wf, text, temporary)) return obj;
    const int32_t code = ErrorCode();
    if (code != kErrOtherType && code != kErrWrongType && code != kErrNotASeries && code != kErrNotDefined) return nullptr;
    ClearError();
  }
  return object_list(page, words);
}

void set_default_group(nobject* group) { default_group = group; }
