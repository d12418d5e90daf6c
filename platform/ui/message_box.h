#pragma once
// Port of the user-interface host: message boxes and the beep.
#include <cstdio>

class MessageBoxService {
public:
  // Shows text in the dialog dialogId with caption over parent (a host window handle or null)
  // and returns the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
  virtual int ShowMessage(void* parent, int dialogId, const char* caption, const char* text) = 0;
  virtual void Beep() = 0;

protected:
  ~MessageBoxService() = default;
};

// The service in force: the host's, or the console default that writes to stderr.
MessageBoxService& message_box_service();
// Installs a host's service (null: back to the console default).
void SetMessageBoxService(MessageBoxService* service);
