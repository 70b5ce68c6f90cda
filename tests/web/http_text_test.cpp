// The text side of the web client: addresses, the request lines, response heads and redirection
// targets, without sockets.
#include "web/http_text.h"

#include <gtest/gtest.h>

namespace kestovan {
namespace {

TEST(RequestTarget, PathQueryAndFragmentDirectAndThroughAProxy)
{
    struct Row {
        const char* url;
        const char* direct;
        const char* proxied;
    };
    const Row rows[] = {
        {"http://example.test", "/", "http://example.test/"},
        {"http://example.test:8080", "/", "http://example.test:8080/"},
        {"http://example.test/a/b.html#top", "/a/b.html", "http://example.test/a/b.html"},
        {"http://example.test/a?x=1&y=2", "/a?x=1&y=2", "http://example.test/a?x=1&y=2"},
        {"http://example.test?x=1", "/?x=1", "http://example.test/?x=1"},
        // A colon belongs to the path; it does not end it.
        {"http://example.test/wiki/File:Map.png", "/wiki/File:Map.png",
         "http://example.test/wiki/File:Map.png"},
        // Blanks and bytes above 127 cannot stand on a request line as they are.
        {"http://example.test/my file.txt", "/my%20file.txt", "http://example.test/my%20file.txt"},
        {"http://example.test/\xC3\xA9t\xC3\xA9", "/%C3%A9t%C3%A9", "http://example.test/%C3%A9t%C3%A9"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(request_target(row.url, false), row.direct) << row.url;
        EXPECT_EQ(request_target(row.url, true), row.proxied) << row.url;
    }
}

TEST(HostParts, HostPortLookupNameAndHostLine)
{
    struct Row {
        const char* url;
        const char* host_port;
        const char* host;
        int port;
        const char* host_line;
        bool numeric;
    };
    const Row rows[] = {
        {"http://example.test/x", "example.test", "example.test", 80, "example.test", false},
        {"http://localhost:8080/x", "localhost:8080", "localhost", 8080, "localhost:8080", false},
        {"http://192.0.2.1:8080/x", "192.0.2.1:8080", "192.0.2.1", 8080, "192.0.2.1:8080", true},
        {"http://127.0.0.1:80/", "127.0.0.1:80", "127.0.0.1", 80, "127.0.0.1", true},
        {"http://anna:secret@example.test:81/x", "example.test:81", "example.test", 81, "example.test:81",
         false},
        {"http://example.test&x", "example.test", "example.test", 80, "example.test", false},
        {"https://example.test/x", "example.test", "example.test", 443, "example.test", false},
        {"http://example.test:http/x", "example.test:http", "example.test", 0, "example.test", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(url_host_port(row.url), row.host_port) << row.url;
        EXPECT_EQ(url_host(row.url), row.host) << row.url;
        EXPECT_EQ(url_port(row.url), row.port) << row.url;
        EXPECT_EQ(host_header(row.url), row.host_line) << row.url;
        EXPECT_EQ(is_numeric_host(url_host_port(row.url)), row.numeric) << row.url;
    }
}

TEST(BuildRequest, LinesInOrderAndCredentialsOnlyForAProxy)
{
    RequestOptions direct;
    direct.user_agent = "Kestovan FTP";
    direct.proxy_credentials = "YW5uYTpzZWNyZXQ=";
    const std::string text = build_request("http://example.test", direct);
    EXPECT_EQ(text,
              "GET / HTTP/1.0\r\n"
              "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-powerpoint, "
              "application/vnd.ms-excel, application/msword, application/x-shockwave-flash, */*\r\n"
              "Accept-Charset: iso-8859-1,*,utf-8\r\n"
              "User-Agent: Kestovan FTP\r\n"
              "Host: example.test\r\n"
              "\r\n")
        << "no Connection line and never the proxy's credentials without a proxy";

    RequestOptions proxied = direct;
    proxied.via_http_proxy = true;
    const std::string through = build_request("http://example.test", proxied);
    EXPECT_TRUE(through.starts_with("GET http://example.test/ HTTP/1.0\r\n"));
    EXPECT_NE(through.find("\r\nConnection: close\r\nUser-Agent: Kestovan FTP\r\nHost: example.test\r\n"
                           "Proxy-Authorization: Basic YW5uYTpzZWNyZXQ=\r\n\r\n"),
              std::string::npos)
        << through;
}

TEST(SafeUrl, LineBreaksCannotReachTheRequest)
{
    EXPECT_TRUE(is_safe_url("http://example.test/a b"));
    EXPECT_FALSE(is_safe_url("http://example.test/\r\nX-Injected: 1"));
    EXPECT_FALSE(is_safe_url(std::string("http://example.test/\0x", 22)));
}

TEST(ResponseHead, StatusLengthAndLastModified)
{
    struct Row {
        const char* head;
        int status;
        std::int64_t length;
        bool has_length;
        std::optional<std::string> modified;
    };
    const Row rows[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n"
         "Last-Modified: Tue, 15 Jun 2004 10:00:00 GMT\r\n\r\n",
         200, 1234, true, "15 Jun 2004 10:00:00 GMT"},
        {"HTTP/1.1 404 Not Found\r\n\r\n", 404, 0, false, std::nullopt},
        {"HTTP/1.0  302 Found\nlocation: /x\ncontent-length: 0\n\n", 302, 0, true, std::nullopt},
        // 3 GiB and more: the length is a 64-bit number.
        {"HTTP/1.0 200 OK\r\nContent-Length: 3221225472\r\n\r\n", 200, 3221225472LL, true, std::nullopt},
        {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\nLast-Modified:   15 Jun 2004\r\n\r\n", 200, 0, false,
         "15 Jun 2004"},
        {"garbage\r\n\r\n", 0, 0, false, std::nullopt},
        {"HTTP/1.0 99999 Big\r\n\r\n", 0, 0, false, std::nullopt},
    };
    for (const Row& row : rows) {
        const ResponseHead head = parse_response_head(row.head);
        EXPECT_EQ(head.status_code, row.status) << row.head;
        EXPECT_EQ(head.content_length, row.length) << row.head;
        EXPECT_EQ(head.has_content_length, row.has_length) << row.head;
        EXPECT_EQ(head.last_modified, row.modified) << row.head;
    }
}

TEST(ResponseHead, HeaderEndCrLfOrBareLf)
{
    EXPECT_EQ(find_header_end("HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody"), 25u);
    EXPECT_EQ(find_header_end("HTTP/1.0 200 OK\nA: b\n\nbody"), 22u);
    EXPECT_EQ(find_header_end("HTTP/1.0 200 OK\r\nA: b\r\n"), std::nullopt);
}

TEST(Redirection, TargetsResolvedAgainstTheCurrentAddress)
{
    struct Row {
        const char* response;
        const char* current;
        std::optional<std::string> target;
    };
    const Row rows[] = {
        {"HTTP/1.0 302 Found\r\nLocation: next.html\r\n\r\n", "http://h/dir/page.html",
         "http://h/dir/next.html"},
        {"HTTP/1.0 302 Found\r\nLocation: /top.html\r\n\r\n", "http://h/dir/page.html", "http://h/top.html"},
        {"HTTP/1.0 302 Found\r\nLocation: x\r\n\r\n", "http://h", "http://h/x"},
        {"HTTP/1.0 302 Found\r\nLocation: x\r\n\r\n", "http://h/a?u=/b/c", "http://h/x"},
        {"HTTP/1.0 302 Found\r\nLocation: ?p=2\r\n\r\n", "http://h/a/list?p=1", "http://h/a/list?p=2"},
        {"HTTP/1.0 301 Moved\r\nlocation:\t HTTPS://other.test/new  \r\n\r\n", "http://h/",
         "HTTPS://other.test/new"},
        {"HTTP/1.0 302 Found\r\nLocation: //cdn.test/f\r\n\r\n", "https://h/x", "https://cdn.test/f"},
        // "Content-Location" is not "Location".
        {"HTTP/1.0 302 Found\r\nContent-Location: /wrong\r\nLocation: /right\r\n\r\n", "http://h/",
         "http://h/right"},
        // No Location line: the first address in the response.
        {"HTTP/1.0 302 Found\r\n\r\n<a href=\"http://h/moved\">here</a>", "http://h/", "http://h/moved"},
        // Not followed: other schemes, the same address again (any case), nothing at all.
        {"HTTP/1.0 302 Found\r\nLocation: ftp://h/file\r\n\r\n", "http://h/", std::nullopt},
        {"HTTP/1.0 302 Found\r\nLocation: javascript:alert(1)\r\n\r\n", "http://h/", std::nullopt},
        {"HTTP/1.0 302 Found\r\nLocation: HTTP://H/A\r\n\r\n", "http://h/a", std::nullopt},
        {"HTTP/1.0 302 Found\r\n\r\n", "http://h/", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(redirect_target(row.response, row.current), row.target) << row.response;
}

TEST(Redirection, OverlongTargetsAreNotFollowed)
{
    const std::string target(MAX_REDIRECT_TARGET + 1, 'a');
    EXPECT_EQ(redirect_target("HTTP/1.0 302 Found\r\nLocation: http://h/" + target + "\r\n\r\n", "http://h/"),
              std::nullopt);
}

TEST(Credentials, BasicIsBase64OfUserColonPassword)
{
    EXPECT_EQ(basic_credentials("anna", "secret"), "YW5uYTpzZWNyZXQ=");
    EXPECT_EQ(basic_credentials("", ""), "Og==");
}

TEST(Progress, PercentInSixtyFourBits)
{
    constexpr std::int64_t GIB = 1024LL * 1024 * 1024;
    EXPECT_EQ(progress_percent(100 + 3 * GIB / 2, 100, 3 * GIB), 50) << "3 GiB file half done";
    EXPECT_EQ(progress_percent(100 + 3 * GIB, 100, 3 * GIB), 100);
    EXPECT_EQ(progress_percent(5000, 100, 0), std::nullopt) << "no Content-Length: no percentage";
    EXPECT_EQ(progress_percent(50, 100, 1000), 0) << "headers alone are no progress";
}

} // namespace
} // namespace kestovan
