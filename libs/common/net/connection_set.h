#pragma once
// A set of connections waited on together (a service loop's clients), with the count of
// distinct client names that a per-client allowance uses.
#include <memory>
#include <string>
#include <string_view>

#include "libs/common/net/tcpip.h"

namespace tabrix::net {

inline constexpr int kReadyReadable = 2;
inline constexpr int kReadyException = 1;

class tcpip_connection_set_node {
 public:
  tcpip_connection_set_node(tcpip_connection* connection, bool owns, std::string_view name = {});
  ~tcpip_connection_set_node();
  tcpip_connection_set_node(const tcpip_connection_set_node&) = delete;
  tcpip_connection_set_node& operator=(const tcpip_connection_set_node&) = delete;

  void set_connection(tcpip_connection* connection, bool owns);
  tcpip_connection* connection() const { return connection_; }
  const std::string& name() const { return name_; }
  int ready() const { return ready_; }

 private:
  friend class tcpip_connection_set;
  tcpip_connection* connection_;
  bool owns_;
  tcpip_connection_set_node* prev_ = nullptr;
  tcpip_connection_set_node* next_ = nullptr;
  int ready_ = 0;
  std::string name_;
};

class tcpip_connection_set {
 public:
  static constexpr int kMaxSockets = 500;

  tcpip_connection_set() = default;
  ~tcpip_connection_set() { clear(); }
  tcpip_connection_set(const tcpip_connection_set&) = delete;
  tcpip_connection_set& operator=(const tcpip_connection_set&) = delete;

  // The set owns the node from here on.
  void push_front(tcpip_connection_set_node* node, bool owns_connection);
  void push_back(tcpip_connection_set_node* node, bool owns_connection);
  // Unlinks the node and deletes it unless keep is set.
  void remove(tcpip_connection_set_node* node, bool keep);
  void clear();
  int count() const { return count_; }
  tcpip_connection_set_node* first() const { return first_; }
  static tcpip_connection_set_node* next(const tcpip_connection_set_node* node) { return node->next_; }

  // Waits up to ms for any connection; each node's ready flags are set. Returns the number of
  // sockets ready, 0 on time-out, -1 on a wait error (err set). An empty set sleeps.
  int wait(int ms, NetError& err);

  // Connections counted by client name: a name held by up to allowance connections counts
  // once, each further connection once more; nodes without a name count once each, and extra
  // (a new client's name) joins the tally.
  int count_names(std::string_view extra, int allowance) const;
  int count_names2(const tcpip_connection_set& other, std::string_view extra, int allowance) const;

 private:
  tcpip_connection_set_node* first_ = nullptr;
  tcpip_connection_set_node* last_ = nullptr;
  int count_ = 0;
};

}  // namespace tabrix::net
