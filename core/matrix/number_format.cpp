/*
 * Adapts the common number engine to one process-wide digit limit: the formatting wrappers read
 * the atomic at call time and pass it on, while parsing takes no limit. configure_number_digits
 * therefore has to run before the first text is made, or texts from before and after could differ.
 */
#include "core/matrix/number_format.h"

#include <atomic>

namespace {

std::atomic<int> g_digitLimit{kDefaultNumberDigits};

}  // namespace

// Relaxed order suffices because no other data is published through the limit.
void configure_number_digits(int digits) { g_digitLimit.store(digits == 17 ? 17 : 15, std::memory_order_relaxed); }

int number_digit_limit() { return g_digitLimit.load(std::memory_order_relaxed); }

// Built on first use and shared afterwards; the language makes that initialisation thread-safe.
const NumFormatSpec& default_number_spec() {
  static const NumFormatSpec spec;
  return spec;
}

// A null spec selects the default one.
int num_format(double x, const NumFormatSpec* spec, char* buf, int size, int* status, int* length) {
  return tabrix::common::num_format(x, spec ? *spec : default_number_spec(), buf, size, status, length,
                                    number_digit_limit());
}

int num_format_length(char* buf, int size, double x, char conv, int flags, int precision, int width) {
  return tabrix::common::num_format_length(buf, size, x, conv, flags, precision, width, number_digit_limit());
}

int num_scan(const NumFormatSpec* spec, const char* text, int length, int* used, double* value, int* failed) {
  return tabrix::common::num_scan(spec ? *spec : default_number_spec(), text, length, used, value, failed);
}

int format_fraction(char* dst, int size, int* length, double x, double maxDenominator, int flags, double limit) {
  return tabrix::common::format_fraction(dst, size, length, x, maxDenominator, flags, limit, number_digit_limit());
}

void interval_text_into(char* buf, int size, double a, double b, int minDigits, int maxDigits) {
  tabrix::common::interval_text_into(buf, size, a, b, minDigits, maxDigits, number_digit_limit());
}

vstring interval_text(double a, double b, int minDigits, int maxDigits) {
  char buf[64];
  interval_text_into(buf, sizeof buf, a, b, minDigits, maxDigits);
  return vstring(buf);
}
