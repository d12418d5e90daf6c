#pragma once
// DO, DO_, SHOW, PRINT, FREEZE and FIX: run a view or procedure of an object and decide what
// becomes of the result. A shown or printed view goes to the session host (a printed one into
// the frozen table or spool that OUTPUT redirects printing to, if so); a frozen view becomes a
// new table object.
#include <cstdint>
#include <memory>
#include <string>

#include "core/options/option_table.h"
#include "lang/command/command_host.h"

class CommandOptions;
class ExecutionHandler;
class nobject;
class ObjectHolder;
struct CommandParts;

// The commands' own options; the method's options go with the method ("x.hpf(lambda=100)").
// SHOW takes the window state (max, min, normal, restore), which has no window here to apply
// to; PRINT the orientation (p portrait, l landscape), which the host's printing chooses.
inline constexpr OptionSpec kShowOptionSpecs[] = {
    {.name = "max"}, {.name = "min"}, {.name = "normal"}, {.name = "restore"}};
inline constexpr OptionTable kShowOptions{kShowOptionSpecs};
inline constexpr OptionSpec kPrintOptionSpecs[] = {{.name = "p"}, {.name = "l"}};
inline constexpr OptionTable kPrintOptions{kPrintOptionSpecs};
// FREEZE(mode=overwrite, name): mode=overwrite (or o) replaces an object of that name, another
// mode is error 1558; the name of the new object is the other option, first or second.
inline constexpr OptionSpec kFreezeOptionSpecs[] = {
    {.name = "mode", .form = OptionForm::Value},
    {.name = "name", .form = OptionForm::Positional, .position = 0},
    {.name = "name", .form = OptionForm::Positional, .position = 1},
};
inline constexpr OptionTable kFreezeOptions{kFreezeOptionSpecs};
// Whether FREEZE's mode asks to replace an existing object; false with error 1558 for another
// mode.
bool freeze_overwrites(const CommandOptions& options);
// The name FREEZE gives the new object (upper case outside quotes), empty when none.
std::string freeze_name(const CommandOptions& options);

void do_command(ExecutionHandler& handler, const CommandParts& parts);
// An object command written without a command word ("eq1.resids"): as DO, and a view it returns
// is presented when the command was typed (a program's views stay unshown: it has no windows).
void typed_object_command(ExecutionHandler& handler, const CommandParts& parts);
void show_command(ExecutionHandler& handler, const CommandParts& parts);
void print_command(ExecutionHandler& handler, const CommandParts& parts);
void freeze_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_view_commands();
