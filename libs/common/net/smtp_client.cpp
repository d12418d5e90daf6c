/*
 * Sends one mail over SMTP as an exchange of commands and replies. smtp_send_mail opens the
 * connection, lets open_session greet, encrypt and log in, then names sender and recipients, sends
 * the message and quits; the protocol fixes this order. Each command goes through command, which
 * leaves the reply in code_ and text_; command_or_fail also turns a refusal into err_.
 */
#include "libs/common/net/smtp_client.h"

#include <cctype>
#include <ctime>
#include <vector>

#include "libs/common/net/base64.h"
#include "libs/common/text/text_helpers.h"

namespace tabrix::net {

namespace {

using common::equal_ignoring_case;

// Commands and header lines stay one line whatever the caller's text holds.
std::string one_line(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}
std::vector<std::string> reply_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

struct Capabilities {
  bool starttls = false;
  bool login = false;
  bool plain = false;
};
Capabilities capabilities_of(const std::string& reply) {
  Capabilities caps;
  for (const std::string& line : reply_lines(reply)) {
    std::string upper;
    for (char c : line) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "STARTTLS" || upper.rfind("STARTTLS ", 0) == 0) caps.starttls = true;
    if (upper.rfind("AUTH ", 0) == 0 || upper.rfind("AUTH=", 0) == 0) {
      std::string list = upper.substr(5);
      // LOGIN wins over PLAIN on the same line, so "AUTH PLAIN LOGIN" sets only login;
      // open_session tries LOGIN first as well.
      if (list.find("LOGIN") != std::string::npos) caps.login = true;
      else if (list.find("PLAIN") != std::string::npos) caps.plain = true;
    }
  }
  return caps;
}

}  // namespace

// With no ">" after the "<", the rest of the text is taken. Line breaks are dropped because the
// result goes straight into a command line.
std::string smtp_address(std::string_view text) {
  size_t open = text.find('<');
  if (open == std::string_view::npos) return one_line(text);
  size_t close = text.find('>', open + 1);
  return one_line(text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

// Without the extra dot, a body line holding just "." would end the mail early. ".a", LF, "b"
// becomes "..a", CR LF, "b"; a CR LF pair, a lone CR and a lone LF each count as one line end.
std::string smtp_dot_stuff(std::string_view body) {
  std::string out;
  bool line_start = true;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (line_start && c == '.') out += '.';
    line_start = false;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
      out += "\r\n";
      line_start = true;
      continue;
    }
    out += c;
  }
  return out;
}

std::string smtp_date_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  size_t n = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S %z", &local);
  return std::string(text, n);
}

std::unique_ptr<smtp_client> smtp_client::open(std::string_view host, uint16_t port, const TlsOptions& tls,
                                               NetError& err) {
  // The port is in network byte order, as service_port gives it and tcpip_connection::open puts it
  // into the socket address.
  if (port == 0 && !service_port("smtp", port, err)) return nullptr;
  uint32_t address = 0;
  if (!host_address_from_text(host, address, err)) return nullptr;
  auto c = tcpip_connection::open(address, port, 0, err);
  if (!c) return nullptr;
  std::unique_ptr<smtp_client> client(new smtp_client(std::move(c), std::string(host), tls));
  client->read_reply();  // the greeting's code is not checked
  if (!client->connection_->connected()) {
    err = client->err_;
    return nullptr;
  }
  return client;
}

// Copies the connection's error into the client's; kRead stands in when the connection has none,
// so a failure reported here always leaves an error.
bool smtp_client::fail_from_connection() {
  err_ = connection_->error();
  if (err_.ok()) err_.set(kRead);
  return false;
}

// The reply counts as undecodable until three digits are read. The first line sets the code:
// "250-host", "250-STARTTLS", "250 HELP" gives 250 and the text "host", "STARTTLS", "HELP" joined
// by CR LF.
bool smtp_client::read_reply() {
  std::string line;
  code_ = kUndecodable;
  text_ = "unable to decode server response";
  if (!connection_->read_line(line) || line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
      !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])))
    return false;
  code_ = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  char mark = line.size() > 3 ? line[3] : ' ';
  text_ = common::trim_spaces_and_tabs(line.size() > 4 ? std::string_view(line).substr(4) : std::string_view());
  // A multi-line reply is bounded so that a server cannot keep the client reading for ever.
  for (int lines = 1; mark == '-' && lines < 1000; ++lines) {
    if (!connection_->read_line(line) || line.size() < 4) break;
    mark = line[3];
    text_ += "\r\n" + common::trim_spaces_and_tabs(std::string_view(line).substr(4));
  }
  return code_ < 400;
}

bool smtp_client::command(std::string_view line) {
  if (!connection_->write_line(line)) return fail_from_connection();
  return read_reply();
}

bool smtp_client::command_or_fail(std::string_view line) {
  if (command(line)) return true;
  // A write error from command is already in err_ and is kept; otherwise the reply's text becomes
  // the message.
  if (err_.ok()) err_.set(kSmtpServer, text_);
  return false;
}

bool smtp_client::login_failed(std::string_view text) {
  err_.set(kSmtpLogin, text);
  return false;
}

bool smtp_client::open_session(std::string_view user, std::string_view password) {
  err_.clear();
  net::status_line("Opening SMTP session...");
  uint32_t address = 0;
  uint16_t port = 0;
  if (!connection_->local_address(address, port)) return fail_from_connection();
  std::string me = address_to_text(address);

  // EHLO is sent in every case: its answer tells whether the session can be encrypted.
  bool extended = command("EHLO " + me);
  // A refused EHLO leaves err_ clear and goes on to HELO below; only a failed write ends the
  // session here.
  if (!err_.ok()) return false;
  Capabilities caps = extended ? capabilities_of(text_) : Capabilities{};
  if (caps.starttls) {
    net::status_line("Starting TLS...");
    if (!command_or_fail("STARTTLS")) return false;
    if (code_ != 220) return login_failed(text_);
    if (!connection_->start_tls(host_, tls_)) return fail_from_connection();
    // What the server listed before the handshake came unprotected and may differ from what it
    // offers now, so the capabilities are asked for again and the old ones dropped.
    extended = command("EHLO " + me);
    if (!err_.ok()) return false;
    caps = extended ? capabilities_of(text_) : Capabilities{};
  }
  if (!extended) return command_or_fail("HELO " + me);
  if (user.empty()) return true;
  if (!connection_->secure())
    return login_failed("the server offers no TLS; the password is not sent over a plain connection");

  if (caps.login) {
    // 334 is the server's request for the next piece; command alone would also accept any other
    // code below 400.
    if (!command("AUTH LOGIN") || code_ != 334) return login_failed(text_);
    if (!equal_ignoring_case(base64_decode(text_), "username:"))
      return login_failed("Unexpected response after LOGIN request");
    if (!command(base64_encode(user)) || code_ != 334) return login_failed(text_);
    if (!equal_ignoring_case(base64_decode(text_), "password:"))
      return login_failed("Unexpected response after LOGIN username");
    if (!command(base64_encode(password)) || code_ != 235) return login_failed(text_);
    return true;
  }
  if (caps.plain) {
    if (!command("AUTH PLAIN") || code_ != 334) return login_failed(text_);
    std::string token;
    // PLAIN wants an empty identity, the user and the password, with a zero byte before each of
    // the last two: "u" and "p" give 4 bytes. The zero is added as a char, since the literal "\0"
    // would add nothing.
    token += '\0';
    token += user;
    token += '\0';
    token += password;
    if (!command(base64_encode(token)) || code_ != 235) return login_failed(text_);
    return true;
  }
  return true;  // no mechanism the client knows: the mail goes out without a login
}

bool smtp_client::send_from(std::string_view address) {
  net::status_line("Sending 'from' field...");
  return command_or_fail("MAIL FROM: " + smtp_address(address));
}

bool smtp_client::send_to(std::string_view address) {
  net::status_line("Sending 'to' field...");
  return command_or_fail("RCPT TO: " + smtp_address(address));
}

// After a positive reply the server reads message text until a line with a single ".", so the next
// command after the text must be end_data.
bool smtp_client::begin_data() {
  net::status_line("Sending email body...");
  return command_or_fail("DATA");
}

bool smtp_client::end_data() { return command_or_fail("."); }

bool smtp_client::close_session() {
  net::status_line("Ending SMTP session...");
  return command_or_fail("QUIT");
}

bool smtp_send_mail(const MailMessage& mail, const TlsOptions& tls, NetError& err) {
  std::string date = smtp_date_now();
  auto client = smtp_client::open(mail.host, mail.port, tls, err);
  if (!client) return false;
  auto failed = [&] {
    err = client->error();
    return false;
  };
  if (!client->open_session(mail.user, mail.password) || !client->send_from(mail.from)) return failed();
  std::vector<std::string> recipients;
  if (!mail.to.empty()) {
    std::string piece;
    bool quoted = false;
    // A ";" between double quotes belongs to a display name: "A; B" <x>;y gives two recipients,
    // not three.
    for (char c : mail.to) {
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) {
        recipients.push_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    recipients.push_back(piece);
  }
  // The first refused recipient ends the attempt before DATA, so no one gets the mail.
  for (const std::string& r : recipients)
    if (!client->send_to(r)) return failed();
  if (!client->begin_data()) return failed();
  // The blank line after Date ends the headers. The final CR LF makes the "." of end_data a line
  // of its own even when the body has no line end.
  std::string data = "From: " + one_line(mail.from) + "\r\nTo: " + one_line(mail.to) + "\r\nSubject: " +
                     one_line(mail.subject) + "\r\nDate: " + date + "\r\n\r\n" + smtp_dot_stuff(mail.body) + "\r\n";
  tcpip_connection& c = client->connection();
  if (!c.write(data.data(), static_cast<int>(data.size()))) {
    err = c.error();
    return false;
  }
  if (!client->end_data() || !client->close_session()) return failed();
  return true;
}

}  // namespace tabrix::net
