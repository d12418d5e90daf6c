#pragma once
// What the symbol layer of the command language asks of the rest of the program: the open
// workfile's objects, member classes, name rules, text substitution and the value objects of
// program variables. The execution handler's owner installs the real implementation; the base
// class answers as a program without a workfile does.
#include <cstdint>

#include "core/objects/nobject.h"
#include "platform/tabrixcommon/vstring.h"

class object;

// An object of the current workfile page, as the symbol layer needs to see it.
struct NamedObjectInfo {
  bool found = false;
  int typeCode = 0;           // object::TypeCode
  int subtypeCode = 0;        // for links: the type the link stands for
  bool columnVector = true;   // for vectors (type 42): a column vector
};

class NameEnvironment {
public:
  virtual ~NameEnvironment() = default;

  // A workfile with a data page is open.
  virtual bool HasWorkfile() const { return false; }
  // The object of that (upper-cased) name in the current page.
  virtual NamedObjectInfo FindObject(const vstring& name) const { return {}; }
  // The token class of a member word of the named object (263, 264 or 265), 0 when the object
  // does not exist or does not know the word.
  virtual int MemberClass(const vstring& objectName, const vstring& member) const { return 0; }
  // The object-name rule: not empty, at most maxLength characters, an upper-case letter or "_"
  // first, then letters, digits, "_" or "$", and no reserved word. The base checks the shape.
  virtual bool IsValidObjectName(const vstring& name, int maxLength) const;
  // Replaces {name} references (an error stays pending when one cannot be resolved).
  virtual void SubstituteBraces(vstring& text) const {}
  // Replaces "!" and "%" program variables by their values.
  virtual void SubstituteProgramVariables(vstring& text) const {}
  // A fresh value object for a new "!" (kSymNumberVariable) or "%" (kSymTextVariable) symbol,
  // entered in the object list; null when the program keeps no value objects.
  virtual object* NewVariableValue(int32_t symbolClass) { return nullptr; }
};
