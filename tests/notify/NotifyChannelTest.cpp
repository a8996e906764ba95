// Channel addresses: what is accepted, and that no secret ever shows.
#include <gtest/gtest.h>

#include "notify/NotifyChannel.h"

namespace tarnwick {
namespace {

TEST(NotifyChannelTest, MailServerAddressesTakeTheUserHostAndPort) {
    struct {
        const char* address;
        bool valid;
        bool tls;
        const char* user;
        const char* password;
        const char* host;
        int port;
    } cases[] = {
        {"smtps://shop@smtp.example.com", true, true, "shop", "", "smtp.example.com", 465},
        {"smtp://shop@smtp.example.com", true, false, "shop", "", "smtp.example.com", 587},
        {"smtp://shop@smtp.example.com:25", true, false, "shop", "", "smtp.example.com", 25},
        {"SMTPS://a@b:2525/", true, true, "a", "", "b", 2525},
        // The user may be an address itself, with or without escaping its '@'.
        {"smtps://boss@example.com@smtp.example.com", true, true, "boss@example.com", "",
         "smtp.example.com", 465},
        {"smtps://boss%40example.com:s%3Acret@mail", true, true, "boss@example.com", "s:cret",
         "mail", 465},
        {"smtp://u@[::1]:2525", true, false, "u", "", "[::1]", 2525},
        {"smtp://smtp.example.com", false, false, "", "", "", 0},  // no user
        {"smtp://@smtp.example.com", false, false, "", "", "", 0},
        {"smtp://u@", false, false, "", "", "", 0},
        {"smtp://u@host:0", false, false, "", "", "", 0},
        {"smtp://u@host:70000", false, false, "", "", "", 0},
        {"smtp://u@host:", false, false, "", "", "", 0},
        {"smtp://u@host/path", false, false, "", "", "", 0},
        {"smtp://u@ho st", false, false, "", "", "", 0},
        {"smtp://u@host\r\nRCPT", false, false, "", "", "", 0},
        {"http://u@host", false, false, "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<SmtpAddress> parsed = ParseSmtpAddress(c.address);
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed->implicitTls, c.tls);
            EXPECT_EQ(parsed->user, c.user);
            EXPECT_EQ(parsed->password, c.password);
            EXPECT_EQ(parsed->host, c.host);
            EXPECT_EQ(parsed->port, c.port);
        }
    }
}

TEST(NotifyChannelTest, OnlyPlainAddressesAndWebAddressesPass) {
    EXPECT_TRUE(IsMailAddress("boss@example.com"));
    EXPECT_TRUE(IsMailAddress("a.b+c@d"));
    for (const char* bad : {"", "boss", "@example.com", "boss@", "a@b@c", "boss @example.com",
                            "boss@example.com\r\nBcc: x@y", "<boss@example.com>", "a,b@example.com",
                            "老板@example.com"}) {
        EXPECT_FALSE(IsMailAddress(bad)) << bad;
    }
    EXPECT_TRUE(IsWebhookAddress("https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k"));
    EXPECT_TRUE(IsWebhookAddress("http://127.0.0.1:8080/hook"));
    for (const char* bad : {"", "ftp://host/x", "file:///etc/passwd", "https://", "https:///x",
                            "http://:80/x", "https://host/a b", "qyapi.weixin.qq.com"}) {
        EXPECT_FALSE(IsWebhookAddress(bad)) << bad;
    }
}

TEST(NotifyChannelTest, ShownAddressesHidePasswordsAndKeys) {
    struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"smtps://shop:secret@smtp.example.com", "smtps://shop@smtp.example.com:465"},
        {"smtp://shop@smtp.example.com:25", "smtp://shop@smtp.example.com:25"},
        {"https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=secret",
         "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=***"},
        {"https://oapi.dingtalk.com/robot/send?access_token=secret&sign=secret&timestamp",
         "https://oapi.dingtalk.com/robot/send?access_token=***&sign=***&timestamp"},
        {"https://user:secret@hooks.example.com/x#secret", "https://user:***@hooks.example.com/x"},
        {"https://hooks.example.com", "https://hooks.example.com"},
        {"not an address?secret", "not an address"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownAddress(c.address), c.shown);
    }
    ChannelConfig mail;
    mail.kind = ChannelConfig::Kind::Email;
    mail.address = "smtps://shop@smtp.example.com";
    mail.password = "secret";
    mail.to = "boss@example.com";
    EXPECT_EQ(ShownChannel(mail), "smtps://shop@smtp.example.com:465 → boss@example.com");
    ChannelConfig hook;
    hook.address = "https://oapi.dingtalk.com/robot/send?access_token=secret";
    hook.style = ChannelConfig::Style::DingTalk;
    EXPECT_EQ(ShownChannel(hook),
              "https://oapi.dingtalk.com/robot/send?access_token=*** (dingtalk)");
}

}  // namespace
}  // namespace tarnwick
