/*
 * Turns text into IPv4 address and mask pairs and answers questions about them by comparing masked
 * bits. The list parser hands its text to the entry parser, which sends the host part to the
 * look-up and the part after a slash to the mask parser, and then appends the finished entry.
 * Addresses and masks stay in network byte order, so arithmetic on them needs a conversion while
 * masking and comparing do not.
 */
#include "libs/common/net/ip_access_list.h"

#include <arpa/inet.h>

#include <cctype>

#include "libs/common/net/tcpip.h"

namespace tabrix::net {

namespace {

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }
size_t skip_space(std::string_view t, size_t i) {
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  return i;
}
// The bounds are tested first because shifting a 32-bit value by 32 is undefined. For n = 12 the
// shift leaves 0x000FFFFF, and its complement 0xFFF00000 is 255.240.0.0.
uint32_t prefix_mask(int n) { return n <= 0 ? 0 : htonl(n >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> n)); }

}  // namespace

int ip_address_entry::prefix_length() const {
  uint32_t m = ntohl(mask);
  int n = 0;
  while (n < 32 && (m & (0x80000000u >> n))) ++n;
  return prefix_mask(n) == mask ? n : -1;
}

bool ip_address_entry::set_prefix_length(int n) {
  if (n > 32) {
    mask = 0xFFFFFFFFu;
    return false;
  }
  mask = prefix_mask(n);
  return true;
}

int ip_address_entry::range_size() const {
  // Counting bits works in either byte order. A /24 has 8 zero bits and gives 256; 31 or more
  // would not fit an int.
  int zeros = 32 - __builtin_popcount(mask);
  return zeros >= 31 ? 2147483647 : 1 << zeros;
}

bool ip_address_entry::is_loopback() const {
  const auto* a = reinterpret_cast<const unsigned char*>(&address);
  const auto* m = reinterpret_cast<const unsigned char*>(&mask);
  return a[0] == 127 && m[0] == 255;
}

bool ip_address_entry::is_private() const {
  static const struct { uint32_t net; int bits; } kPrivate[] = {
      {0x0A000000u, 8}, {0x7F000000u, 8}, {0xAC100000u, 12}, {0xC0A80000u, 16}, {0xA9FE0000u, 16}};
  for (const auto& p : kPrivate) {
    ip_address_entry net{htonl(p.net), prefix_mask(p.bits)};
    if (net.covers(*this)) return true;
  }
  return false;
}

std::string ip_address_entry::to_text() const {
  std::string text = address_to_text(address);
  if (single_host()) return text;
  int n = prefix_length();
  return text + "/" + (n > 0 ? std::to_string(n) : address_to_text(mask));
}

bool parse_ip_mask(std::string_view text, uint32_t& mask, NetError& err) {
  size_t i = skip_space(text, 0);
  if (i >= text.size() || text[i] == 0) {
    mask = 0xFFFFFFFFu;
    return true;
  }
  auto fail = [&] {
    err.set(kBadMask, text);
    return false;
  };
  auto number = [&](size_t& k, long& value) {
    size_t start = k;
    value = 0;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) && value <= 4294967295L)
      value = value * 10 + (text[k++] - '0');
    return k > start;
  };
  long first = 0;
  if (!number(i, first)) return fail();
  if (i < text.size() && text[i] == '.') {
    int groups = 1;
    long v = 0;
    while (groups < 4 && i < text.size() && text[i] == '.') {
      ++i;
      if (!number(i, v)) return fail();
      ++groups;
    }
    if (groups != 4) return fail();
    if (skip_space(text, i) < text.size()) return fail();
    in_addr a{};
    std::string dotted(text.substr(skip_space(text, 0), i - skip_space(text, 0)));
    if (inet_pton(AF_INET, dotted.c_str(), &a) != 1) return fail();
    mask = a.s_addr;
    return true;
  }
  if (first > 32 || skip_space(text, i) < text.size()) return fail();
  mask = prefix_mask(static_cast<int>(first));
  return true;
}

bool parse_ip_address_entry(std::string_view text, ip_address_entry& entry, int& used, NetError& err) {
  size_t i = skip_space(text, 0);
  size_t start = i;
  while (i < text.size() && is_name_char(text[i])) ++i;
  used = 0;
  // No host is no error: used stays 0 and entry is untouched, which the list parser takes as the
  // end of the list.
  if (i == start) return true;
  if (!host_address_from_text(text.substr(start, i - start), entry.address, err)) return false;
  entry.mask = 0xFFFFFFFFu;
  size_t after_host = i;
  size_t j = skip_space(text, i);
  if (j >= text.size() || text[j] != '/') {
    used = static_cast<int>(after_host);
    return true;
  }
  j = skip_space(text, j + 1);
  size_t mask_start = j;
  while (j < text.size() && is_name_char(text[j])) ++j;
  if (j == mask_start) {
    err.set(kBadMask, "");
    return false;
  }
  // The mask part is taken up to the next separator, so "/24abc" is refused as a whole.
  size_t mask_end = j;
  while (mask_end < text.size() && !std::isspace(static_cast<unsigned char>(text[mask_end])) && text[mask_end] != ',' &&
         text[mask_end] != ';')
    ++mask_end;
  if (!parse_ip_mask(text.substr(mask_start, mask_end - mask_start), entry.mask, err)) return false;
  used = static_cast<int>(mask_end);
  return true;
}

bool ip_address_list::contains(uint32_t address) const {
  for (const auto& e : entries_)
    if (e.covers(address)) return true;
  return false;
}
// One entry must cover the whole range; two /25 halves do not add up to their /24.
bool ip_address_list::contains_subnet(const ip_address_entry& entry) const {
  for (const auto& e : entries_)
    if (e.covers(entry)) return true;
  return false;
}
bool ip_address_list::has_entry(const ip_address_entry& entry) const {
  for (const auto& e : entries_)
    if (e == entry) return true;
  return false;
}
void ip_address_list::append_all(const ip_address_list& other) {
  entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
}
void ip_address_list::remove_at(int index) {
  if (index >= 0 && index < count()) entries_.erase(entries_.begin() + index);
}
// An empty list gives true.
bool ip_address_list::is_loopback_only() const {
  for (const auto& e : entries_)
    if (!e.is_loopback()) return false;
  return true;
}
bool ip_address_list::contains_loopback() const { return contains(htonl(INADDR_LOOPBACK)); }

bool ip_address_list::parse(std::string_view text, int& used, NetError& err, bool with_trailing_space) {
  size_t i = 0;
  size_t end_of_list = 0;
  for (;;) {
    i = skip_space(text, i);
    if (i >= text.size() || text[i] == 0) break;
    if (std::ispunct(static_cast<unsigned char>(text[i])) && text[i] != '-' && text[i] != '.') {
      if (entries_.empty() || text[i] != ',') break;
      i = skip_space(text, i + 1);
    }
    ip_address_entry entry;
    int n = 0;
    if (!parse_ip_address_entry(text.substr(i), entry, n, err)) {
      used = static_cast<int>(end_of_list);
      return false;
    }
    if (n == 0) break;
    entries_.push_back(entry);
    i += static_cast<size_t>(n);
    // Moves only after a whole entry, so a comma with nothing behind it is not counted as used.
    end_of_list = i;
  }
  used = static_cast<int>(with_trailing_space ? skip_space(text, end_of_list) : end_of_list);
  return true;
}

bool ip_access_list::allows_loopback() const { return allows(htonl(INADDR_LOOPBACK)); }

}  // namespace tabrix::net
