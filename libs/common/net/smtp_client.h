#pragma once
// An SMTP client for one plain-text mail. The session is upgraded with STARTTLS whenever the
// server offers it, and a user name and password are only ever sent over TLS: a login over a
// plain connection is refused before anything secret leaves the machine.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "libs/common/net/tcpip.h"

namespace tabrix::net {

class smtp_client {
 public:
  static constexpr int kUndecodable = -999;

  // Connects to the host (port 0: the smtp service) and reads the greeting.
  static std::unique_ptr<smtp_client> open(std::string_view host, uint16_t port, const TlsOptions& tls,
                                           NetError& err);

  bool read_reply();  // true for a positive reply (code below 400)
  int last_reply_code() const { return code_; }
  const std::string& last_reply_text() const { return text_; }

  // EHLO, STARTTLS when offered, and the login (LOGIN or PLAIN) when a user name is given.
  bool open_session(std::string_view user, std::string_view password);
  bool send_from(std::string_view address);
  bool send_to(std::string_view address);
  bool begin_data();
  bool end_data();
  bool close_session();
  bool secure() const { return connection_->secure(); }

  tcpip_connection& connection() { return *connection_; }
  const NetError& error() const { return err_; }

 private:
  smtp_client(std::unique_ptr<tcpip_connection> c, std::string host, TlsOptions tls)
      : connection_(std::move(c)), host_(std::move(host)), tls_(std::move(tls)) {}
  bool command(std::string_view line);          // writes one line and reads the reply
  bool command_or_fail(std::string_view line);  // and a negative reply is error 1717
  bool login_failed(std::string_view text);
  bool fail_from_connection();

  std::unique_ptr<tcpip_connection> connection_;
  std::string host_;
  TlsOptions tls_;
  int code_ = 0;
  std::string text_;
  NetError err_;
};

// The address between "<" and ">", or the whole text.
std::string smtp_address(std::string_view text);
// Body lines with a leading "." get one more; line ends become CR LF.
std::string smtp_dot_stuff(std::string_view body);
// "Thu, 05 Dec 2024 14:30:00 -0800": the local time with its real offset.
std::string smtp_date_now();

struct MailMessage {
  std::string host;
  uint16_t port = 0;  // 0: the smtp service
  std::string user;
  std::string password;
  std::string from;
  std::string to;  // recipients separated by ";" (not inside double quotes)
  std::string subject;
  std::string body;
};
bool smtp_send_mail(const MailMessage& mail, const TlsOptions& tls, NetError& err);

}  // namespace tabrix::net
