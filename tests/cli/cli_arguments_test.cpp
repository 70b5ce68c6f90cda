// The command line of kestovan-ftp-cli: URLs, commands and options, and what is refused.
#include "cli/cli_arguments.h"
#include "cli/ftp_url.h"
#include "cli/listing_output.h"
#include "engine/proxy.h"
#include "views/dir_entry.h"

#include <gtest/gtest.h>

namespace kestovan {
namespace {

TEST(FtpUrl, PartsAndEscapes)
{
    auto url = parse_ftp_url("ftp://anna:p%40ss%3Aword@example.test:2121/pub/my%20file.txt");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->user, "anna");
    EXPECT_EQ(url->password, "p@ss:word");
    EXPECT_EQ(url->host, "example.test");
    EXPECT_EQ(url->port, 2121);
    EXPECT_EQ(url->path, "/pub/my file.txt");

    auto anonymous = parse_ftp_url("ftp://127.0.0.1");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->user, "");
    EXPECT_FALSE(anonymous->password);
    EXPECT_EQ(anonymous->port, 21);
    EXPECT_EQ(anonymous->path, "");

    auto user_only = parse_ftp_url("ftp://bob@h/");
    ASSERT_TRUE(user_only);
    EXPECT_EQ(user_only->user, "bob");
    EXPECT_FALSE(user_only->password) << "no password given differs from an empty one";
}

TEST(FtpUrl, SchemesChooseTheTlsFormAndItsPort)
{
    const struct {
        const char* url;
        TlsMode tls;
        int port;
        const char* options;
    } rows[] = {
        {"ftp://h/", TLS_NONE, 21, ""},
        {"ftp://h/", TLS_EXPLICIT, 21, "--tls"},
        {"ftpes://h/", TLS_EXPLICIT, 21, ""},
        {"ftps://h/", TLS_IMPLICIT, 990, ""},
        {"ftps://h/", TLS_IMPLICIT, 990, "--tls"}, // already TLS: --tls changes nothing
        {"ftps://h:2990/", TLS_IMPLICIT, 2990, ""},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args{"ls", row.url};
        if (*row.options)
            args.push_back(row.options);
        auto parsed = parse_cli_arguments(args, nullptr);
        ASSERT_TRUE(parsed) << row.url << " " << row.options;
        EXPECT_EQ(parsed->url.tls, row.tls) << row.url << " " << row.options;
        EXPECT_EQ(parsed->url.port, row.port) << row.url;
    }
    auto pinned = parse_cli_arguments({"ls", "ftps://h/", "--pin-sha256", std::string(64, 'a')}, nullptr);
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->options.pin_sha256.substr(0, 6), "AA:AA:");
    std::string error;
    EXPECT_FALSE(parse_cli_arguments({"ls", "ftps://h/", "--pin-sha256", "abc"}, &error));
    EXPECT_NE(error.find("--pin-sha256"), std::string::npos);
}

TEST(FtpUrl, RefusedTexts)
{
    for (const char* bad :
         {"http://h/x", "sftp://h/x", "ftp://", "ftp:///path", "ftp://h:0/", "ftp://h:65536/", "ftp://h:21x/",
          "ftp://h/a%0D%0ADELE%20x", "ftp://u%0A@h/", "ftp://h/%zz", "ftp://h/%4"}) {
        std::string error;
        EXPECT_FALSE(parse_ftp_url(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(CliArguments, CommandsTakeTheirOperands)
{
    auto get = parse_cli_arguments(
        {"get", "ftp://h/f", "out", "--resume", "--active", "--timeout", "0", "-v"}, nullptr);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->command, "get");
    EXPECT_EQ(get->url.path, "/f");
    EXPECT_EQ(get->local_file, "out");
    EXPECT_TRUE(get->resume);
    EXPECT_TRUE(get->options.active);
    EXPECT_EQ(get->options.timeout_ms, 0);
    EXPECT_TRUE(get->options.verbose);

    auto put = parse_cli_arguments({"--ascii", "put", "in", "ftp://h/f", "--append"}, nullptr);
    ASSERT_TRUE(put);
    EXPECT_EQ(put->local_file, "in");
    EXPECT_TRUE(put->append);
    EXPECT_TRUE(put->options.ascii);

    auto mirror = parse_cli_arguments({"get", "-r", "ftp://h/pub/", "here", "--parallel", "4"}, nullptr);
    ASSERT_TRUE(mirror);
    EXPECT_TRUE(mirror->recursive);
    EXPECT_EQ(mirror->parallel, 4);

    auto quote = parse_cli_arguments({"quote", "ftp://h", "SITE HELP", "-v", "NOOP"}, nullptr);
    ASSERT_TRUE(quote);
    EXPECT_EQ(quote->raw_commands, (std::vector<std::string>{"SITE HELP", "-v", "NOOP"}))
        << "after the URL every word is a command";
}

TEST(CliArguments, MistakesAreExplained)
{
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"fetch", "ftp://h/x"},
        {"ls"},
        {"ls", "ftp://h/", "extra"},
        {"get", "ftp://h/x"},
        {"put", "ftp://h/x", "file"},
        {"get", "ftp://h/x", "f", "--resume", "--append"},
        {"ls", "ftp://h/", "--resume"},
        {"get", "ftp://h/x", "f", "--timeout", "soon"},
        {"get", "ftp://h/x", "f", "--bogus"},
        {"quote", "ftp://h"},
        {"ls", "ftp://h", "--proxy", "http://p:1"},
        {"ls", "-r", "ftp://h/"},
        {"get", "-r", "ftp://h/x", "d", "--resume"},
        {"get", "ftp://h/x", "f", "--parallel", "4"},
        {"get", "-r", "ftp://h/x", "d", "--parallel", "0"},
        {"get", "-r", "ftp://h/x", "d", "--parallel", "17"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(parse_cli_arguments(args, &error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty()) << ::testing::PrintToString(args);
    }
}

TEST(CliArguments, ProxySpecifications)
{
    auto socks = parse_proxy_spec("socks5://user:secret@127.0.0.1:1080", nullptr);
    ASSERT_TRUE(socks);
    EXPECT_EQ(socks->type, PROXY_SOCKS5);
    EXPECT_EQ(socks->host, "127.0.0.1");
    EXPECT_EQ(socks->port, 1080);
    EXPECT_EQ(socks->user, "user");
    EXPECT_EQ(socks->password, "secret");
    auto ftp = parse_proxy_spec("ftp://fw:2121", nullptr);
    ASSERT_TRUE(ftp);
    EXPECT_EQ(ftp->type, PROXY_FTP);
    EXPECT_FALSE(parse_proxy_spec("socks4://nohost", nullptr)) << "a proxy needs its port";
}

TEST(ListingOutput, TabSeparatedFieldsWithEmptyAbsentTexts)
{
    DirEntry entry;
    entry.kind = KIND_LINK;
    entry.name = "www";
    entry.size = "11";
    entry.date = "Jan 15 12:30";
    entry.permissions = "lrwxrwxrwx";
    entry.owner = "root";
    entry.links = "1";
    entry.link_target = "/var/www";
    EXPECT_EQ(format_entry_line(entry), "7\twww\t11\tJan 15 12:30\tlrwxrwxrwx\troot\t\t1\t/var/www");
    entry.name = "tab\there";
    EXPECT_EQ(format_entry_line(entry).find("tab\there"), std::string::npos)
        << "a tab in a field would shift columns";
    EXPECT_TRUE(listing_is_empty_folder(""));
    EXPECT_TRUE(listing_is_empty_folder("TOTAL 0\r\n"));
    EXPECT_FALSE(listing_is_empty_folder("a\r\nb\r\n"));
}

} // namespace
} // namespace kestovan
