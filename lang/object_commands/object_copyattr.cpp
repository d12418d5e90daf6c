/*
 * Copies one object's custom attributes to another and, between two data objects, some of the
 * series settings too. The handler turns the options into three switches, looks up the source and
 * then the destination, and clears the destination's attributes first if they are to be replaced.
 * It then adds the attributes the destination lacks, handles the data settings, and marks the
 * destination modified last.
 */
#include "lang/object_commands/object_copyattr.h"

#include <climits>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nob_label.h"
#include "core/objects/nobject.h"
#include "data/workfile/series/series.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_split.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/object_locations.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

using namespace object_cmd;

namespace {

// O or OVERRIDE (replace the destination's attributes), FC (the frequency-conversion settings),
// FORMAT (the display format), ALL (the three).
constexpr OptionSpec kCopyAttrOptionSpecs[] = {
    {.name = "o", .spellings = "override"},
    {.name = "fc"},
    {.name = "format"},
    {.name = "all"},
};
constexpr OptionTable kCopyAttrOptions{kCopyAttrOptionSpecs};

// "page\name" or "name" in the current workfile; a page that is not there is error 1635.
nobject* attribute_object(ExecutionHandler& handler, const std::string& word) {
  ObjectLocation where;
  if (!parse_object_location(handler, word, std::string(), where)) {
    if (ErrorCode() == kErrBadObjectSpecification) {
      // The general location error gives way to one that quotes the word in upper case. Other
      // errors from the parser, such as the one for databases, stay as they were set.
      ClearError();
      SetErrorText(kErrPageNotFoundInSource, vstring(), vstring("in " + upper_ascii(word)));
    }
    return nullptr;
  }
  nobject* obj = where.page->FindObject(vstring(where.name));
  if (!obj) SetErrorText(kErrNotDefined, vstring(where.name), vstring());
  return obj;
}

// Numeric and alpha series carry conversion settings and a display format.
bool is_data_object(const nobject& obj) { return dynamic_cast<const series*>(&obj) != nullptr; }

}  // namespace

void copyattr_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode() || !require_command_page(handler)) return;
  const bool all = parts.options.Has("all");
  const bool replace = all || parts.options.Has("o");
  const bool conversion = all || parts.options.Has("fc");
  const bool format = all || parts.options.Has("format");
  const std::vector<std::string> words = command_words(parts.rest);
  if (words.size() < 2) {
    SetError(kErrBatchIncomplete);
    return;
  }
  nobject* source = attribute_object(handler, words[0]);
  // The second word is looked up only when the first was found, so the error about the source is
  // the one that stands.
  nobject* destination = source ? attribute_object(handler, words[1]) : nullptr;
  // An object copied onto itself must stop here, because replacing would clear the attributes
  // before they are read.
  if (!destination || source == destination) return;
  if (replace)
    if (nobLabel* label = destination->GetLabel(false)) label->attributes.clear();
  if (const nobLabel* label = source->GetLabel(false)) {
    for (int i = 0; i < static_cast<int>(label->attributes.size()); ++i) {
      vstring name, value;
      source->CustomAttributeAt(i, name, value);
      // A name the destination already has keeps its value: without replacing, A=1 and B=2 copied
      // onto A=9 give A=9 and B=2.
      if (destination->AttributeId(name) == -1) destination->SetAttribute(INT_MAX, name, value, false, false, false);
    }
  }
  if (is_data_object(*source) && is_data_object(*destination)) {
    if (conversion) destination->SetConversionMethods(source->ConversionMethods());
    if (format) {
      auto* from = dynamic_cast<series*>(source);
      auto* to = dynamic_cast<series*>(destination);
      if (from && to) to->SetFormatCode(from->FormatCode());
    }
    const vstring description = source->AttributeText("Description");
    // When replacing, the source description is written even if it is null; otherwise it only
    // fills a null one.
    if (replace || destination->AttributeText("Description").isNull()) destination->SetDescription(description);
  }
  destination->MarkModified();
}

void register_object_copyattr_commands() { register_command("COPYATTR", copyattr_command, kCopyAttrOptions); }
