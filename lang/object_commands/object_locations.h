#pragma once
// Object locations of the copy, delete and rename commands: an optional container and "::", an
// optional page and "\", then a name or wildcard pattern. A container is an open workfile; a
// page is one of its pages (of the current workfile without a container).
#include <cstdint>
#include <string>

class ExecutionHandler;
class ObjectHolder;

struct ObjectLocation {
  ObjectHolder* page = nullptr;
  std::string container;  // upper case; empty for the current workfile
  std::string pageName;   // upper case; empty for the current page
  std::string name;       // upper case, quotes stripped; may hold wildcards
  bool database = false;
};

// Resolves text; an empty or "*" name takes defaultName. False with error 1752 for a container
// or page that cannot be found, and for databases (not part of this build) with a clear message.
bool parse_object_location(ExecutionHandler& handler, const std::string& text, const std::string& defaultName,
                           ObjectLocation& out);
