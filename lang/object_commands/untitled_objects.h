#pragma once
// An object that a command made and did not name (LS without an equation name, GROUP without a
// name, FREEZE without a name): the session host presents it; an equation then stays as the
// page's untitled object (the current equation), anything else goes.
#include <memory>

#include "lang/command/command_host.h"

class ExecutionHandler;
class nobject;

void present_untitled_object(ExecutionHandler& handler, std::unique_ptr<nobject> obj,
                             PresentMode mode = PresentMode::Show);
