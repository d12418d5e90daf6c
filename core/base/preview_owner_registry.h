#pragma once
// Which preview window owns a workfile or database that was opened only to be previewed. A
// workfile or database holds a PreviewOwnerLink (Init in its constructor, Release in its
// destructor); the preview command sets the new preview window as owner, and a closing preview
// window asks whether it still owns the object. Interface thread only.
class PreviewOwnerLink {
public:
  void Init();
  void Register();
  // One registration less; removes the link from the registry. Returns the remaining count
  // (0 once it falls to 0 or below).
  int Release();
  // Only while the link is registered.
  void SetOwner(void* owner);
  // This link's owner when some registered link has it, else null.
  void* FindOwner() const;

  int count = 0;
  void* owner = nullptr;
};

// Links in the registry (for tests and diagnostics).
int preview_owner_registry_size();
