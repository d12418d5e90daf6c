#pragma once
// Status and warning messages to the host with the user-abort flag, and the option queries that
// ask the host for its settings.
#include <cstdint>
#include <string>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

int status_message(const char* text);
int status_message_str(const work_string& text);
int warning_message(const char* text);
int warning_message_str(const work_string& text);
void clear_abort();
int abort_requested();
void suppress_messages();
void resume_messages();
// Tells the host "Aborted by user", clears the abort flag and throws db_exception 902.
[[noreturn]] void throw_user_abort();

// The raw callback protocol: (buffer, size, key) -> the host's answer.
int host_option(void* buffer, int32_t size, const char* key);

work_string get_app_info();
int32_t get_date_style();
int32_t get_max_alpha_len();
int get_temp_dir(char* buffer, int32_t size);
work_string get_freq_conv_method();
work_string get_page_freq();

// The key that scrambles stored secrets: host option "SCRAMBLEKEY" (an information key: a
// nonzero answer means the buffer was written), else the default "5D2C6E0B".
std::string get_scramble_key();

}  // namespace tabrix::common
