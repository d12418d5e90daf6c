// Object names, storing in pages and renaming.
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/objects/nobject.h"

namespace {

// An overlong name is shortened rather than refused. StoreReplacing looks up the shortened form
// too, so it finds the object that a checked store of the same long name would have created.
vstring cut_name(const vstring& name) {
  return name.len() > kMaxObjectNameLength ? vstring(name.str().substr(0, kMaxObjectNameLength)) : name;
}

bool name_refused(const vstring& name) { return check_object_name(name.optr(), true, kMaxObjectNameLength) != 0; }

vstring capitalised(const vstring& word) {
  std::string w = word.str();
  if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
  return vstring(w);
}

}  // namespace

// With check, the name is cut first and tested second, so the test sees exactly what would be
// stored. A refusal leaves the old name in place.
bool nobject::SetName(const vstring& rawName, bool check) {
  if (!header()) return false;
  const vstring name = check ? cut_name(rawName) : rawName;
  if (check && name_refused(name)) return false;
  SetNameRaw(name.optr());
  return true;
}

void nobject::SetNameRaw(const char* characters) {
  if (!header()) return;
  // Zeroing the whole field removes the tail of a longer old name. It also supplies the
  // terminator, since strncpy adds none when the source reaches the limit, so the field must be
  // longer than kMaxObjectNameLength.
  std::memset(header()->name, 0, sizeof header()->name);
  if (characters) std::strncpy(header()->name, characters, kMaxObjectNameLength);
  MarkModified();
}

bool nobject::RenameIn(ObjectHolder* page, const vstring& name, bool check, bool visible) {
  if (!page) page = object_environment().CurrentPage();
  if (!page) return false;
  return page->RenameObject(*this, name, check, visible);
}

bool nobject::Rename(const vstring& name, bool check, bool visible) {
  return RenameIn(object_environment().CurrentPage(), name, check, visible);
}

bool nobject::PlaceInPage(ObjectHolder* page, const vstring& rawName, bool check, bool visible) {
  if (!page) page = object_environment().CurrentPage();
  if (!page || rawName.isNull() || ErrorCode() != 0 || !header()) return false;
  const vstring name = check ? cut_name(rawName) : rawName;
  if (check && name_refused(name)) return false;
  header()->userVisible = visible ? 1 : 0;
  const vstring oldName = GetName();
  // A nameless object is taken to have no entry yet and goes straight into Main. If the list
  // refuses it, the name is emptied again so that it still counts as not stored.
  if (oldName.isNull()) {
    SetName(name, false);
    if (page->AddToList(*this, ObjectHolder::List::Main)) {
      SetHolder(page);
      page->MarkChanged();
      return true;
    }
    SetNameRaw("");
    return false;
  }
  if (IsPageBuiltin()) {
    SetErrorText(kErrCannotRename, oldName, "");
    return false;
  }
  // Secondary is searched before Main, and the list found here also receives the object under its
  // new name. An object in neither list goes into Main.
  ObjectHolder::List from = ObjectHolder::List::Main;
  bool hadEntry = false;
  if (page->HasList(ObjectHolder::List::Secondary) && page->InList(*this, ObjectHolder::List::Secondary)) {
    from = ObjectHolder::List::Secondary;
    hadEntry = true;
  } else if (page->InList(*this, ObjectHolder::List::Main)) {
    hadEntry = true;
  }
  if (hadEntry) {
    // The notice and the removal come before SetName, while the header still holds the old name.
    // hadEntry tells the failure path whether there is an entry to restore.
    object_environment().ObjectLeaves(*this);
    page->RemoveFromList(*this, from);
  }
  page->NotifyDependents(*this);
  SetName(name, false);
  if (page->AddToList(*this, from)) {
    SetHolder(page);
    page->MarkChanged();
    return true;
  }
  if (hadEntry) {
    // Keep the pending error and put the object back under its old name.
    SetNameRaw(oldName.optr());
    page->AddToList(*this, from);
    SetHolder(page);
  } else {
    SetNameRaw("");
  }
  return false;
}

// Returns this on every path, so the caller must read the outcome from the error state. An
// existing object that is the reference is kept, and the clash becomes an error.
nobject* nobject::StoreReplacing(ObjectHolder* page, const vstring& rawName, bool differentTypeForbidden, bool ask,
                                 const nobject* reference) {
  ObjectEnvironment& env = object_environment();
  if (!page) page = env.CurrentPage();
  if (!page) return this;
  const vstring name = cut_name(rawName);
  nobject* existing = page->FindObject(name);
  if (!existing) {
    RenameIn(page, name, true, true);
    return this;
  }
  if (existing == this) return this;
  if (existing == reference) {
    SetErrorText(kErrAlreadyExists, name, "");
    return this;
  }
  const bool sameType = existing->TypeCode() == TypeCode();
  if ((sameType || !differentTypeForbidden) && existing->CanReplace()) {
    if (ask && !env.ProgramRunning()) {
      vstring question = capitalised(existing->TypeWord()) + " " + name + " already exists.\r\n\r\nReplace it in the workfile";
      if (!sameType) question += " with the " + capitalised(TypeWord()) + " " + name;
      question += "?";
      if (env.AskYesNo(question) != 6) {
        SetError(kErrSilent);
        return this;
      }
    }
    existing->CloseWindow();
    // The old object goes before the new one takes its name. The name check is off because the
    // page already held an object under this name.
    delete existing;
    RenameIn(page, name, false, true);
    return this;
  }
  if (sameType)
    SetErrorText(kErrMayNotModify, name + " already exists and", "");
  else
    SetErrorText(kErrOtherType, name, "");
  return this;
}

// Only kErrIllegalName leads to a second try: if ABC is refused, ABCX is tried. The caller's name
// changes only when that fallback is stored, and if both are illegal the error quotes the first.
bool nobject::StoreWithFallbackName(vstring& name, ObjectHolder* page) {
  RenameIn(page, name, true, true);
  if (ErrorCode() != kErrIllegalName) return ErrorCode() == 0;
  ClearError();
  const vstring fallback = name + "X";
  RenameIn(page, fallback, true, true);
  if (ErrorCode() == kErrIllegalName) {
    SetErrorText(kErrIllegalName, name, "");
    return false;
  }
  if (ErrorCode() != 0) return false;
  object_environment().StatusMessage(name + " is illegal name - renamed " + fallback);
  name = fallback;
  return true;
}

bool nobject::RemoveFromHolder() {
  ObjectEnvironment& env = object_environment();
  if (!env.CurrentPage() && !holder_) {
    holder_ = nullptr;
    return false;
  }
  ObjectHolder* page = GetHolder();
  if (!page || GetName().isNull()) return false;
  env.ObjectLeaves(*this);
  bool held = false;
  // Main is used only when the page has it, does not report NoCheck and finds the object there;
  // otherwise Secondary is tried. The name and holder are cleared even if neither list gave up an
  // entry, which the result shows as false.
  if (!page->HasList(ObjectHolder::List::Main) || page->NoCheck() || !page->InList(*this, ObjectHolder::List::Main)) {
    if (page->HasList(ObjectHolder::List::Secondary)) held = page->RemoveFromList(*this, ObjectHolder::List::Secondary);
  } else {
    held = page->RemoveFromList(*this, ObjectHolder::List::Main);
  }
  if (header()) std::memset(header()->name, 0, sizeof header()->name);
  page->MarkChanged();
  holder_ = nullptr;
  return held;
}

// Takes over obj: it is either returned to the caller or deleted with a null result.
nobject* store_object(ObjectHolder* page, nobject* obj, const vstring& name, bool reportErrors,
                      bool dropUnnamedInProgram, const vstring& remark, const nobject* reference, bool openWindow,
                      const vstring& description) {
  if (!obj) return nullptr;
  ObjectEnvironment& env = object_environment();
  // Reporting also clears the error. With reportErrors a failed store therefore leaves obj alive
  // but unnamed, while without it the pending error makes the later test delete obj.
  auto report = [&] {
    if (reportErrors && ErrorCode() != 0) {
      env.ReportError();
      ClearError();
    }
  };
  if (!remark.isNull() && ErrorCode() == 0) {
    obj->AddRemark(remark);
    report();
  }
  if (!description.isNull() && ErrorCode() == 0) {
    obj->SetDescription(description);
    report();
  }
  if (!name.isNull()) {
    obj->StoreReplacing(page ? page : env.CurrentPage(), name, env.ProgramRunning(), true, reference);
    report();
  }
  if (ErrorCode() != 0) {
    delete obj;
    return nullptr;
  }
  if (env.ProgramRunning()) {
    if (!obj->GetName().isNull()) return obj;
    if (dropUnnamedInProgram) {
      delete obj;
      return nullptr;
    }
  }
  if (openWindow) obj->OpenWindow();
  return obj;
}

nobject* store_object_beside(const nobject& reference, nobject* obj, const vstring& name, bool reportErrors,
                             bool dropUnnamedInProgram, const vstring& remark, bool openWindow,
                             const vstring& description) {
  // The reference supplies the page and is passed on as well, so StoreReplacing will not replace
  // it when the names clash.
  ObjectHolder* page = const_cast<nobject&>(reference).GetHolder();
  return store_object(page, obj, name, reportErrors, dropUnnamedInProgram, remark, &reference, openWindow, description);
}
