/*
 * Turns command options into import settings, lowering the case of texts and leaving the defaults
 * where an option is absent.
 */
#include "data/workfile/attribute_import_options.h"

#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

void AttributeImportOptions::Read(const CommandOptions& options) {
  if (const std::string name = options.Value("name"); !name.empty()) nameSeries = lower_ascii(name);
  if (options.Has("trim")) trim = ":";
  // Read after the bare option, so given characters replace the colon.
  if (const std::string chars = options.Value("trim"); !chars.empty()) trim = lower_ascii(chars);
  const std::string m = lower_ascii(options.Value("mode"));
  // The update words match no branch and leave mode as it was, 1 by default.
  if (m == "o" || m == "overwrite") mode = 0;
  else if (m == "m" || m == "merge" || m == "ms") mode = 2;
  else if (m == "md") mode = 3;
}
