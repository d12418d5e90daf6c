/*
 * Hands out the installed message-box service, or a built-in one that prints to stderr and answers
 * 1 (OK) without waiting. The atomic pointer does not own the service, so an installed one must
 * outlive its use.
 */
#include "platform/ui/message_box.h"

#include <atomic>

namespace {

class ConsoleMessageBox final : public MessageBoxService {
public:
  int ShowMessage(void*, int, const char* caption, const char* text) override {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return 1;
  }
  void Beep() override {}
};

ConsoleMessageBox console_box;
std::atomic<MessageBoxService*> installed{nullptr};

}  // namespace

MessageBoxService& message_box_service() {
  MessageBoxService* s = installed.load();
  return s ? *s : console_box;
}

void SetMessageBoxService(MessageBoxService* service) { installed.store(service); }
