#pragma once
// The one place where the option words of an object's view or procedure become its options,
// whichever path names the method: an object command ("x.hpf(lambda=100)", DO, SHOW, PRINT,
// FREEZE), the DISPLAY path ("eq1.resids(t)"), a view panel's pane or a graph view command.
#include <string>
#include <string_view>
#include <vector>

#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class nobject;
class object;

// Fills the words as typed against the object's table for the method of the code
// (nobject::MethodOptions); method, the word the command names it by, names it in messages
// ("bogus is an unrecognized option for HPF."). Every view (nobject::IsViewMethod) takes the
// option P, which asks for the view printed, before its own table; it asks for nothing more
// here, since views print by PRINT. False with the error pending when a word is refused.
bool fill_method_options(const nobject& obj, int code, std::string_view method, const std::vector<std::string>& words,
                         CommandOptions& out);

// "RESIDS(t, g)" split into the method word (upper case) and its option words, at most
// maxWords of them (more, when the limit is above kMaxOptionWords, are refused by the fill);
// false when the parentheses do not match.
bool split_method_call(const std::string& call, std::string& method, std::vector<std::string>& words,
                       int maxWords = kMaxOptionWords + 1);

// Fills the method's options so and runs it; null with the error pending when a word is refused.
object* run_object_method(nobject& obj, int& code, std::string_view method, const std::vector<std::string>& words,
                          const vstring& text);

// The options of a method this build knows by name but does not carry out: any word, since the
// method itself is refused as not implemented (rather than for the words it was given).
bool any_method_option_word(std::string_view word);
inline constexpr OptionTable kMethodNotCarriedOutOptions{.accepts = any_method_option_word};
// The words of the options, comma-separated, for the readers that split a text (the graph views
// and procedures, the link's LINKTO).
vstring method_option_text(const CommandOptions& options);
