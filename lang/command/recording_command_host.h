#pragma once
// The recording session host of tests (a stand-in for the desktop host): it keeps what it was
// asked to present and the plain text it was given.
#include <string>
#include <string_view>
#include <vector>

#include "lang/command/command_host.h"

class RecordingCommandHost final : public CommandHost {
public:
  struct Presentation {
    std::string name;       // the object's name, empty for an untitled one
    int typeCode = 0;       // the object's type
    int viewCode = ObjectView::kDefault;
    int builtTypeCode = 0;  // the type of the built view object, 0 when none was built
    PresentMode mode = PresentMode::Show;
  };

  void Present(nobject& obj, const ObjectView& view) override;
  void WriteText(std::string_view text) override { this->text += text; }

  std::vector<Presentation> presented;
  std::string text;
};
