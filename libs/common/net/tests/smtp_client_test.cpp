#include "libs/common/net/smtp_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/common/net/base64.h"
#include "libs/common/net/tests/loopback_server.h"

namespace tabrix::net {
namespace {

using testing::LoopbackServer;
using testing::TestCertificate;

// A scripted mail server: it answers each command by its verb and records every line it got.
struct FakeSmtp {
  bool offer_starttls = false;
  std::string auth = "AUTH LOGIN PLAIN";
  const TestCertificate* cert = nullptr;
  std::vector<std::string> lines;
  bool tls_failed = false;

  void reply(tcpip_connection& c, const std::string& text) { c.write_line(text); }
  void serve(tcpip_connection& c) {
    reply(c, "220 fake ready");
    std::string line;
    bool in_data = false, secure = false;
    for (int k = 0; k < 200 && c.read_line(line) && c.connected(); ++k) {
      lines.push_back(line);
      if (in_data) {
        if (line == ".") {
          in_data = false;
          reply(c, "250 queued");
        }
        continue;
      }
      std::string verb = line.substr(0, 4);
      if (verb == "EHLO") {
        reply(c, "250-fake greets you");
        if (offer_starttls && !secure) reply(c, "250-STARTTLS");
        if (!auth.empty()) reply(c, "250-" + auth);
        reply(c, "250 SIZE 1000");
      } else if (verb == "HELO") {
        reply(c, "250 hello");
      } else if (line == "STARTTLS") {
        reply(c, "220 go ahead");
        if (!c.accept_tls(cert->certificate_file, cert->key_file)) {
          tls_failed = true;
          return;
        }
        secure = true;
      } else if (line == "AUTH LOGIN") {
        reply(c, "334 " + base64_encode("Username:"));
        if (!c.read_line(line)) return;
        lines.push_back(line);
        reply(c, "334 " + base64_encode("Password:"));
        if (!c.read_line(line)) return;
        lines.push_back(line);
        reply(c, "235 accepted");
      } else if (verb == "MAIL" || verb == "RCPT") {
        reply(c, line.size() > 9 && line.substr(line.size() - 1) != ":" && line.back() != ' ' ? "250 ok"
                                                                                              : "501 empty address");
      } else if (verb == "DATA") {
        in_data = true;
        reply(c, "354 end with .");
      } else if (verb == "QUIT") {
        reply(c, "221 bye");
        return;
      } else {
        reply(c, "502 unknown");
      }
    }
  }
  bool got(const std::string& l) const {
    for (const auto& x : lines)
      if (x == l) return true;
    return false;
  }
  bool any_contains(const std::string& part) const {
    for (const auto& x : lines)
      if (x.find(part) != std::string::npos) return true;
    return false;
  }
};

MailMessage mail_to(const LoopbackServer& s) {
  MailMessage m;
  m.host = "127.0.0.1";
  m.port = s.port();
  m.from = "Ann Example <ann@example.org>";
  m.to = "bob@example.org;\"Carl; Jr\" <carl@example.org>";
  m.subject = "Report\r\nBcc: evil@example.org";
  m.body = "line one\n.\n..two\nend";
  return m;
}

// A server offering STARTTLS with the test certificate, and a message that logs in as ann.
struct StartTlsServer {
  TestCertificate cert;
  FakeSmtp fake = offering_starttls(cert);
  LoopbackServer server{[this](tcpip_connection& c) { fake.serve(c); }};
  MailMessage message = login_mail(server);

  static FakeSmtp offering_starttls(const TestCertificate& cert) {
    FakeSmtp f;
    f.offer_starttls = true;
    f.cert = &cert;
    return f;
  }
  static MailMessage login_mail(const LoopbackServer& s) {
    MailMessage m = mail_to(s);
    m.user = "ann";
    m.password = "s3cret";
    return m;
  }
};

TEST(SmtpClient, PlainMailWithoutLogin) {
  FakeSmtp fake;
  LoopbackServer server([&](tcpip_connection& c) { fake.serve(c); });
  NetError err;
  ASSERT_TRUE(smtp_send_mail(mail_to(server), TlsOptions{}, err)) << err.message();
  EXPECT_TRUE(fake.got("MAIL FROM: ann@example.org"));
  EXPECT_TRUE(fake.got("RCPT TO: bob@example.org"));
  EXPECT_TRUE(fake.got("RCPT TO: carl@example.org"));
  EXPECT_TRUE(fake.got("To: bob@example.org;\"Carl; Jr\" <carl@example.org>"));
  EXPECT_TRUE(fake.got("Subject: ReportBcc: evil@example.org"));  // line breaks are not sent
  EXPECT_FALSE(fake.got("Bcc: evil@example.org"));
  EXPECT_TRUE(fake.got(".."));
  EXPECT_TRUE(fake.got("...two"));
  EXPECT_TRUE(fake.got("QUIT"));
  EXPECT_FALSE(fake.any_contains("AUTH"));
}

TEST(SmtpClient, RefusesPasswordOverPlainConnection) {
  FakeSmtp fake;
  LoopbackServer server([&](tcpip_connection& c) { fake.serve(c); });
  MailMessage m = mail_to(server);
  m.user = "ann";
  m.password = "s3cret";
  NetError err;
  EXPECT_FALSE(smtp_send_mail(m, TlsOptions{}, err));
  EXPECT_EQ(err.code, kSmtpLogin);
  EXPECT_EQ(err.message().find("s3cret"), std::string::npos);
  EXPECT_FALSE(fake.any_contains("AUTH"));
  EXPECT_FALSE(fake.any_contains(base64_encode("ann")));
  EXPECT_FALSE(fake.any_contains(base64_encode("s3cret")));
}

TEST(SmtpClient, StartTlsThenLogin) {
  StartTlsServer setup;
  FakeSmtp& fake = setup.fake;
  TlsOptions tls;
  tls.ca_file = setup.cert.certificate_file;
  std::vector<std::string> status;
  set_status_handler([&](std::string_view s) {
    status.emplace_back(s);
    return true;
  });
  NetError err;
  EXPECT_TRUE(smtp_send_mail(setup.message, tls, err)) << err.message();
  set_status_handler(nullptr);
  EXPECT_FALSE(fake.tls_failed);
  EXPECT_TRUE(fake.got("STARTTLS"));
  EXPECT_TRUE(fake.got("AUTH LOGIN"));
  EXPECT_TRUE(fake.got(base64_encode("ann")));
  EXPECT_TRUE(fake.got(base64_encode("s3cret")));
  for (const auto& s : status) EXPECT_EQ(s.find("s3cret"), std::string::npos) << s;
}

TEST(SmtpClient, UntrustedCertificateStopsBeforeLogin) {
  StartTlsServer setup;
  NetError err;
  EXPECT_FALSE(smtp_send_mail(setup.message, TlsOptions{}, err));  // the test certificate is not trusted
  EXPECT_EQ(err.code, kTls);
  EXPECT_FALSE(setup.fake.any_contains(base64_encode("s3cret")));
}

TEST(SmtpClient, RepliesAndRefusals) {
  LoopbackServer server([](tcpip_connection& c) {
    c.write_line("220-first");
    c.write_line("220-second ");
    c.write_line("220 last");
    std::string line;
    c.read_line(line);  // EHLO: the server hangs up instead of answering
  });
  NetError err;
  auto client = smtp_client::open("127.0.0.1", server.port(), TlsOptions{}, err);
  ASSERT_TRUE(client) << err.message();
  EXPECT_EQ(client->last_reply_code(), 220);
  EXPECT_EQ(client->last_reply_text(), "first\r\nsecond\r\nlast");
  EXPECT_FALSE(client->open_session("", ""));
  EXPECT_EQ(client->error().code, kSmtpServer);
  EXPECT_EQ(client->error().message(), "SMTP server error: unable to decode server response");
}

TEST(SmtpClient, EmptyLastRecipientIsRefused) {
  FakeSmtp fake;
  LoopbackServer server([&](tcpip_connection& c) { fake.serve(c); });
  MailMessage m = mail_to(server);
  m.to = "bob@example.org;";
  NetError err;
  EXPECT_FALSE(smtp_send_mail(m, TlsOptions{}, err));
  EXPECT_EQ(err.code, kSmtpServer);
  EXPECT_EQ(err.argument, "empty address");
}

TEST(SmtpHelpers, AddressesStuffingAndBase64) {
  EXPECT_EQ(smtp_address("Ann <ann@x.org>"), "ann@x.org");
  EXPECT_EQ(smtp_address("ann@x.org"), "ann@x.org");
  EXPECT_EQ(smtp_address("<ann@x.org"), "ann@x.org");
  EXPECT_EQ(smtp_dot_stuff(".\r\na\n.b"), "..\r\na\r\n..b");
  // RFC 4648 test vectors.
  const char* vectors[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},     {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (auto& v : vectors) {
    EXPECT_EQ(base64_encode(v[0]), v[1]);
    EXPECT_EQ(base64_decode(v[1]), v[0]);
  }
  EXPECT_EQ(base64_decode("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(base64_encode(std::string("\0ann\0pw", 7)), "AGFubgBwdw==");
}

}  // namespace
}  // namespace tabrix::net
