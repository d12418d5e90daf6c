#pragma once
// What the object commands need of the page they work on beyond ObjectHolder: its objects in
// order, wildcard matching, deletion and renaming by pattern. Works on a workfile page and on the
// program page alike, so the commands serve both.
#include <cstdint>
#include <string>
#include <vector>

#include "core/objects/object_hooks.h"
#include "platform/tabrixcommon/vstring.h"

class ExecutionHandler;
class nobject;
class workfile;

// The helpers live in a namespace of their own: other command files keep helpers of the same names.
namespace object_cmd {

// The page of the running commands; null with error 20 pending when there is none.
ObjectHolder* require_command_page(ExecutionHandler& handler);
// The page as a workfile page (for kinds that need observations); null when it is another holder.
workfile* as_workfile_page(ObjectHolder* page);

// The page's user objects in list order (a workfile page's built-in series are left out).
std::vector<nobject*> page_objects(ObjectHolder& page);
bool has_wildcards(const std::string& text);
// The objects whose names match the pattern (upper case, "*" and "?"); without wildcards the one
// object of that name, if any.
std::vector<nobject*> match_objects(ObjectHolder& page, const std::string& pattern);
// Takes the object off the page and destroys it; false (and the object kept) when the page
// refuses it.
bool delete_from_page(ObjectHolder& page, nobject& obj);
// Gives obj (not yet in a page, owned by the caller) the name in the page, replacing the object
// that holds it. The old object goes only once the new one holds the name: on failure it is back
// under its name, obj is still the caller's, and the error is pending (481 for an old object
// that may not be replaced).
bool place_replacing(ObjectHolder& page, nobject& obj, const std::string& name);
// The name that the destination pattern gives to name matched by the source pattern; false with
// error 828 when the patterns do not fit together.
bool apply_name_pattern(const std::string& name, const std::string& source, const std::string& destination,
                        std::string& out);

std::string strip_quotes(const std::string& text);
// The object-name rules (a letter or "_" first, then letters, digits, "_" and "$"; not reserved).
bool valid_object_name(const std::string& name);
// Whether a command runs from a program (else it was typed or piped).
bool command_in_program();

}  // namespace object_cmd

// Nonzero, with error 20 (no workfile) or 868 (no data pages) set, when no open workfile is
// current; also nonzero while an error is pending. The precondition of the commands on the
// series and pages of an open workfile.
int require_open_workbook();
