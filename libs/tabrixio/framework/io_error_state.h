#pragma once
// The library's one error number and message, kept at the export edge.
#include <cstdint>
#include <string>

#include "libs/common/errors/db_exception.h"

namespace tabrix::io {

using common::db_exception;

inline constexpr size_t kMaxErrorMessage = 999;

// Records the exception's code and its first 999 message characters; returns 1.
int record_error(const db_exception& e);
int32_t error_number();
const std::string& error_message();
void clear_error();

// Raises `code` with the ';'-separated argument text.
[[noreturn]] void raise(int32_t code, const std::string& argument = std::string());

}  // namespace tabrix::io
