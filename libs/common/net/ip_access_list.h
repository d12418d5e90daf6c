#pragma once
// Lists of IPv4 hosts and networks written as text ("10.0.0.0/8, 192.168.1.5 host/24") and an
// access list of allowed and denied entries. Addresses and masks are in network byte order.
// Host names are resolved with the look-ups of tcpip.h; failures are reported by result.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libs/common/net/net_error.h"

namespace tabrix::net {

struct ip_address_entry {
  uint32_t address = 0;
  uint32_t mask = 0xFFFFFFFFu;

  bool covers(uint32_t a) const { return (a & mask) == (address & mask); }
  bool covers(const ip_address_entry& other) const {
    return covers(other.address) && (other.mask & mask) == mask;
  }
  bool operator==(const ip_address_entry&) const = default;
  bool single_host() const { return mask == 0xFFFFFFFFu; }
  int prefix_length() const;              // -1 when the mask is no prefix
  bool set_prefix_length(int n);          // above 32: single host and false
  int range_size() const;                 // 2^(zero bits), capped at 2147483647
  bool is_loopback() const;
  bool is_private() const;
  std::string to_text() const;            // "10.1.2.3/8", "1.2.3.4/255.0.255.0"
};

// One entry at the start of text; characters used (0 when none), false with err on failure.
bool parse_ip_address_entry(std::string_view text, ip_address_entry& entry, int& used, NetError& err);
bool parse_ip_mask(std::string_view text, uint32_t& mask, NetError& err);

class ip_address_list {
 public:
  bool contains(uint32_t address) const;
  bool contains_subnet(const ip_address_entry& entry) const;
  bool has_entry(const ip_address_entry& entry) const;
  void append(const ip_address_entry& entry) { entries_.push_back(entry); }
  void append_all(const ip_address_list& other);
  void remove_at(int index);
  void clear() { entries_.clear(); }
  int count() const { return static_cast<int>(entries_.size()); }
  const ip_address_entry& at(int i) const { return entries_[static_cast<size_t>(i)]; }
  bool is_loopback_only() const;
  bool contains_loopback() const;

  // Entries separated by commas, blanks or both; stops at other punctuation. The characters
  // used (white space after the list included when with_trailing_space); false with err when an
  // entry fails (the entries before it stay).
  bool parse(std::string_view text, int& used, NetError& err, bool with_trailing_space = false);

 private:
  std::vector<ip_address_entry> entries_;
};

class ip_access_list {
 public:
  ip_address_list& allowed() { return allowed_; }
  ip_address_list& denied() { return denied_; }
  bool allows(uint32_t address) const { return allowed_.contains(address) && !denied_.contains(address); }
  bool allows_loopback() const;

 private:
  ip_address_list allowed_;
  ip_address_list denied_;
};

}  // namespace tabrix::net
