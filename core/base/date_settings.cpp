/*
 * Holds the settings object, built on first use, and maps date orders to parser hints.
 */
#include "core/base/date_settings.h"

DateSettings& CurrentDateSettings() {
  static DateSettings settings;
  return settings;
}

int DateHintFromOrder(int dateOrder) {
  if (dateOrder == 1) return 0x4000024;
  if (dateOrder >= 2) return 0x4000018;
  return 0x4000012;
}
