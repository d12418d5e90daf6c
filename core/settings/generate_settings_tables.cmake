# Writes the header of the settings file's section and key tables from their data files.
# Arguments: SECTIONS_TSV, KEYS_TSV, OUTPUT.
function(read_table tsv names_var texts_var)
  file(STRINGS "${tsv}" lines ENCODING UTF-8)
  set(names "")
  set(texts "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\t(.+)$")
      message(FATAL_ERROR "${tsv}: malformed line: ${line}")
    endif()
    set(text "${CMAKE_MATCH_2}")
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(APPEND names "  ${CMAKE_MATCH_1},\n")
    string(APPEND texts "    \"${text}\",\n")
  endforeach()
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${texts_var} "${texts}" PARENT_SCOPE)
endfunction()

read_table("${SECTIONS_TSV}" section_names section_texts)
read_table("${KEYS_TSV}" key_names key_texts)

set(header "#pragma once
// Generated from settings_sections.tsv and settings_keys.tsv; do not edit.

enum class IniSection : int {
${section_names}  Count
};

enum class IniKey : int {
${key_names}  Count
};

inline constexpr const char* kIniSectionTexts[] = {
${section_texts}};

inline constexpr const char* kIniKeyTexts[] = {
${key_texts}};

static_assert(sizeof(kIniSectionTexts) / sizeof(kIniSectionTexts[0]) ==
              static_cast<int>(IniSection::Count));
static_assert(sizeof(kIniKeyTexts) / sizeof(kIniKeyTexts[0]) == static_cast<int>(IniKey::Count));
")
# Rewrite only when changed, so that an unchanged table does not rebuild its users.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL header)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${header}")
