/*
 * Keeps connections in a doubly linked list of nodes, polls their sockets in one call and tallies
 * the client names the nodes carry. push_front and push_back hand a node to the set and fix
 * whether it owns its connection; wait then clears and refills the nodes' ready flags, which a
 * caller reads by walking first and next. Both counting methods only gather node pointers and
 * leave the arithmetic to count_over. There is no lock here, so list changes and waits must be
 * serialised by the caller.
 */
#include "libs/common/net/connection_set.h"

#include <poll.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "libs/common/text/text_helpers.h"

namespace tabrix::net {

namespace {

using common::equal_ignoring_case;

struct Tally {
  std::string name;
  int count;
};

int count_over(const std::vector<const tcpip_connection_set_node*>& nodes, std::string_view extra, int allowance,
               bool none_named_gives_one) {
  int named = 0;
  for (const auto* n : nodes)
    if (!n->name().empty()) ++named;
  // Without a single named node the number of nodes plays no part, and the answer is 0 or 1 at
  // once.
  if (named == 0) return none_named_gives_one ? 1 : (extra.empty() ? 0 : 1);
  int result = 0;
  std::vector<Tally> tallies;
  for (const auto* n : nodes) {
    if (n->name().empty()) {
      ++result;
      continue;
    }
    bool found = false;
    for (Tally& t : tallies)
      if (equal_ignoring_case(t.name, n->name())) {
        ++t.count;
        found = true;
        break;
      }
    if (!found) tallies.push_back(Tally{n->name(), 1});
  }
  bool matched = false;
  if (!extra.empty())
    for (Tally& t : tallies)
      if (equal_ignoring_case(t.name, extra)) {
        ++t.count;
        matched = true;
        break;
      }
  // A newcomer whose name is not yet held, or who gives none, costs one by itself; a matching one
  // has already raised its name's tally.
  if (!matched) ++result;
  // With an allowance of 3, a name held 3 times gives 3 - 3 + 1 = 1 and a name held 5 times gives
  // 3.
  for (const Tally& t : tallies) result += t.count >= allowance ? t.count - allowance + 1 : 1;
  return result;
}

}  // namespace

tcpip_connection_set_node::tcpip_connection_set_node(tcpip_connection* connection, bool owns, std::string_view name)
    : connection_(connection), owns_(owns), name_(name) {}

tcpip_connection_set_node::~tcpip_connection_set_node() {
  if (owns_) delete connection_;
}

void tcpip_connection_set_node::set_connection(tcpip_connection* connection, bool owns) {
  // Passing the connection already held must not delete it; such a call changes only the ownership
  // flag.
  if (owns_ && connection_ && connection_ != connection) delete connection_;
  connection_ = connection;
  owns_ = owns;
}

// The flag given here replaces the one from the node's constructor. The node must not be linked in
// a set already, as its links are overwritten.
void tcpip_connection_set::push_front(tcpip_connection_set_node* node, bool owns_connection) {
  node->prev_ = nullptr;
  node->next_ = first_;
  node->ready_ = 0;
  node->owns_ = owns_connection;
  if (first_) first_->prev_ = node;
  else last_ = node;
  first_ = node;
  ++count_;
}

void tcpip_connection_set::push_back(tcpip_connection_set_node* node, bool owns_connection) {
  node->next_ = nullptr;
  node->prev_ = last_;
  node->ready_ = 0;
  node->owns_ = owns_connection;
  if (last_) last_->next_ = node;
  else first_ = node;
  last_ = node;
  ++count_;
}

// The node has to belong to this set, which is not checked. Its links are cleared, so a loop that
// removes nodes must fetch the next one first.
void tcpip_connection_set::remove(tcpip_connection_set_node* node, bool keep) {
  if (node->prev_) node->prev_->next_ = node->next_;
  else first_ = node->next_;
  if (node->next_) node->next_->prev_ = node->prev_;
  else last_ = node->prev_;
  node->prev_ = node->next_ = nullptr;
  --count_;
  if (!keep) delete node;
}

void tcpip_connection_set::clear() {
  while (first_) {
    tcpip_connection_set_node* n = first_;
    first_ = n->next_;
    delete n;
  }
  last_ = nullptr;
  count_ = 0;
}

int tcpip_connection_set::wait(int ms, NetError& err) {
  if (!first_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
  }
  std::vector<pollfd> fds;
  for (auto* n = first_; n; n = n->next_) {
    n->ready_ = 0;
    int s = n->connection_ ? n->connection_->socket() : -1;
    if (s < 0) continue;
    bool present = false;
    // Nodes may share a socket: it is polled once and the result goes to each of them below.
    // Sockets past kMaxSockets are left out, and their nodes stay not ready.
    for (const pollfd& p : fds) present = present || p.fd == s;
    if (!present && static_cast<int>(fds.size()) < kMaxSockets) fds.push_back(pollfd{s, POLLIN | POLLPRI, 0});
  }
  int rc;
  do rc = poll(fds.data(), fds.size(), ms);
  while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    err.set(kSelect);
    return -1;
  }
  if (rc == 0) return 0;
  for (auto* n = first_; n; n = n->next_) {
    int s = n->connection_ ? n->connection_->socket() : -1;
    for (const pollfd& p : fds) {
      if (p.fd != s) continue;
      // A hang-up counts as readable, so that the next read meets the end of the stream.
      if (p.revents & (POLLIN | POLLHUP)) n->ready_ |= kReadyReadable;
      if (p.revents & (POLLPRI | POLLERR | POLLNVAL)) n->ready_ |= kReadyException;
    }
  }
  return rc;
}

int tcpip_connection_set::count_names(std::string_view extra, int allowance) const {
  std::vector<const tcpip_connection_set_node*> nodes;
  for (auto* n = first_; n; n = n->next_) nodes.push_back(n);
  return count_over(nodes, extra, allowance, false);
}

int tcpip_connection_set::count_names2(const tcpip_connection_set& other, std::string_view extra, int allowance) const {
  std::vector<const tcpip_connection_set_node*> nodes;
  for (auto* n = first_; n; n = n->next_) nodes.push_back(n);
  for (auto* n = other.first_; n; n = n->next_) nodes.push_back(n);
  return count_over(nodes, extra, allowance, true);
}

}  // namespace tabrix::net
