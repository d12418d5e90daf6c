#pragma once
// The stored form of a group: its list text and the display state each member keeps (format,
// sort field, transformation), in one record of type 30, or 161 when the member count needs
// 32-bit fields.
#include <cstdint>

inline constexpr int kRecGroup = 30;
inline constexpr int kRecWideGroup = 161;
// Member counts from this one on are written as type 161.
inline constexpr int kWideGroupMembers = 0x7FFF;

// Registers the readers of both group record types (idempotent).
void register_group_record_readers();
