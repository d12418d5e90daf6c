#pragma once
// The options of the session commands that take any. CD, CHDIR, SUPPORTINFO, HELP, EXIT,
// CLEARERRS, MODE, OPTSET, the certificate switches, COMMANDCAP, GETSIZE, SETSIZE and
// CLOUDCACHECLEAR take none: kNoOptions.
#include <string_view>

#include "core/options/option_table.h"

// OPTSAVE(login) folder: keeps the database logins in the copied settings.
inline constexpr OptionSpec kOptsaveOptionSpecs[] = {{.name = "login"}};
inline constexpr OptionTable kOptsaveOptions{kOptsaveOptionSpecs};

// USEFILEBUFFER(false) and USELOCALWFSAVE(false) turn their setting off; without it, on.
inline constexpr OptionSpec kSettingOffOptionSpecs[] = {{.name = "false"}};
inline constexpr OptionTable kSettingOffOptions{kSettingOffOptionSpecs};

// USESMARTREFRESH also takes 0 for off.
inline constexpr OptionSpec kSmartRefreshOptionSpecs[] = {{.name = "false", .spellings = "0"}};
inline constexpr OptionTable kSmartRefreshOptions{kSmartRefreshOptionSpecs};

// SENDKEYS(wait, wf=name, page=name, title=text) keys. Any other word is let through so that the
// command reports all of them in one message of its own (2215), as the design has it.
inline bool sendkeys_other_word(std::string_view) { return true; }
inline constexpr OptionSpec kSendkeysOptionSpecs[] = {
    {.name = "wait"},
    {.name = "wf", .form = OptionForm::Value},
    {.name = "page", .form = OptionForm::Value},
    {.name = "title", .form = OptionForm::Value},
};
inline constexpr OptionTable kSendkeysOptions{.specs = kSendkeysOptionSpecs, .accepts = sendkeys_other_word};
