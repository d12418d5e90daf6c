#pragma once
// IMPORTATTR: attribute values for the objects of the current page from a table held as series
// on another page of the workfile. One series names the objects; each other series is an
// attribute, named by its display name (or name), valued by its observation in the object's row.
#include <string>

class ExecutionHandler;
class workfile;
struct CommandParts;

struct AttributeImportSpec {
  std::string page;              // the page holding the table
  std::string keep, drop;        // name patterns of the attribute series (empty keep: all)
  std::string nameSeries = "name";
  std::string trim;              // characters stripped from both ends of series names
  int mode = 1;                  // 0 overwrite, 1 update, 2 merge favouring the source, 3 favouring the destination
};

// Writes the table's attributes into the objects of destination (the current page). Error 866
// for a missing page, 6 without the name series, 1628 for a numeric one; false then, and no
// object changes.
bool import_attributes(workfile& destination, const AttributeImportSpec& spec);

// IMPORTATTR(name=, trim=, mode=o|u|m|md) page [@keep patterns] [@drop patterns].
void importattr_command(ExecutionHandler& handler, const CommandParts& parts);

void register_attribute_import_command();
