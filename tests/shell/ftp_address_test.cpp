// An ftp:// address on the desktop program's command line becomes a temporary profile.
#include "shell/ftp_address.h"

#include <gtest/gtest.h>

namespace kestovan {
namespace {

TEST(FtpAddress, TheTemporaryProfileOfAnAddress)
{
    struct Row {
        const char* address;
        const char* name;
        const char* server;
        const char* port;
        const char* user;
        std::optional<std::string> password;
        std::optional<std::string> folder;
        std::uint8_t anonymous;
        std::uint8_t encryption = ENCRYPTION_EXPLICIT_IF_AVAILABLE;
    };
    for (const Row& row : {
             Row{"ftp://anna:se%40cret@127.0.0.1:2121/pub/my%20files",
                 "ftp://anna@127.0.0.1:2121/pub/my files", "127.0.0.1", "2121", "anna", "se@cret",
                 "/pub/my files", 0},
             Row{"ftp://bob@localhost/", "ftp://bob@localhost/", "localhost", "21", "bob", std::nullopt,
                 std::nullopt, 0}, // the session asks for the password
             Row{"ftp://[::1]:21", "ftp://[::1]:21", "::1", "21", "anonymous", std::nullopt, std::nullopt, 1},
             Row{"ftps://h/", "ftps://h/", "h", "990", "anonymous", std::nullopt, std::nullopt, 1,
                 ENCRYPTION_IMPLICIT},
             Row{"ftpes://u@h:2121", "ftpes://u@h:2121", "h", "2121", "u", std::nullopt, std::nullopt, 0,
                 ENCRYPTION_EXPLICIT},
         }) {
        const auto profile = profile_from_ftp_address(row.address);
        ASSERT_TRUE(profile) << row.address;
        EXPECT_EQ(profile->name, row.name);
        EXPECT_EQ(profile->server, row.server) << row.address;
        EXPECT_EQ(profile->port, row.port) << row.address;
        EXPECT_EQ(profile->username, row.user) << row.address;
        EXPECT_EQ(profile->password, row.password) << row.address;
        EXPECT_EQ(profile->remote_folder, row.folder) << row.address;
        EXPECT_EQ(profile->anonymous, row.anonymous) << row.address;
        EXPECT_EQ(profile->encryption, row.encryption) << row.address;
        EXPECT_TRUE(profile->temporary) << "never written to the profile folder";
        EXPECT_EQ(profile->passive, 1);
        EXPECT_EQ(profile->save_password, 0);
    }
    for (const char* refused : {"sftp://h/", "http://h/", "ftp://", "/home/me/site.ftp",
                                "ftp://h/a%0D%0ADELE%20x", "ftp://u%0A@h/"})
        EXPECT_FALSE(profile_from_ftp_address(refused)) << refused;
}

} // namespace
} // namespace kestovan
