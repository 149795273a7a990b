/*
 * Runs HttpClient against a loopback server and checks what the response reports on success, on a
 * 304, on an HTTP error and on failures such as an oversized body or an endless redirect. The
 * fixture registers its routes and then starts the server. Tests build a request, adjust its
 * limits or flags, and pass it through GetNow, which turns the callback into a blocking result.
 * The last test checks UrlScheme by itself, with no server.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "platform/net/LocalHttpServer.h"

namespace plexo::net {
namespace {

HttpResponse GetNow(HttpClient& client, HttpRequest req) {
    std::promise<HttpResponse> p;
    auto f = p.get_future();
    // The callback holds p by reference, so this frame has to outlive it; f.get() below does not
    // return until a value is set.
    client.Get(std::move(req), [&p](HttpResponse r) { p.set_value(std::move(r)); });
    EXPECT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return f.get();
}

HttpRequest Req(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

// The test framework builds a fresh fixture for every test, so each one has its own server, port
// and client.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server.Get("/doc", [](const httplib::Request& req, httplib::Response& res) {
            // The quotes are part of the ETag value, so the client must send them back unchanged
            // to get the 304.
            if (req.get_header_value("If-None-Match") == "\"v1\"") {
                res.status = 304;
                return;
            }
            res.set_header("ETag", "\"v1\"");
            res.set_content(R"({"a":"1"})", "application/json");
        });
        server.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        server.server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // No announced length: the cap must still stop it.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The offset is the number of bytes already sent, so with 1000 per call the stream
                // ends after 20 chunks, at 20000 bytes.
                if (offset >= 20000) {
                    sink.done();
                    return true;
                }
                std::string chunk(1000, 'y');
                sink.write(chunk.data(), chunk.size());
                return true;
            });
        });
        // Each hop redirects to the next number, 0 to 1 to 2 and so on, so the chain has no final
        // page.
        server.server.Get(R"(/loop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.matches[1]);
            res.set_redirect("/loop/" + std::to_string(n + 1));
        });
        server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.Start();
    }
    // Declared before client and therefore destroyed after it: the client is gone by the time the
    // server stops.
    testing::LocalHttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, FetchesBodyAndEtag) {
    auto r = GetNow(client, Req(server.Url("/doc")));
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, R"({"a":"1"})");
    EXPECT_EQ(r.etag, "\"v1\"");
}

TEST_F(HttpClientTest, ConditionalRequestGetsNotModified) {
    auto r = GetNow(client, [&] { auto q = Req(server.Url("/doc")); q.ifNoneMatch = "\"v1\""; return q; }());
    EXPECT_TRUE(r.NotModified());
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpClientTest, BodiesOverTheCapFailWhetherAnnouncedOrNot) {
    for (const char* path : {"/big", "/chunked"}) {
        // The cap of 1024 lies below both bodies, 5000 and 20000 bytes. The failed response must
        // not hand over the part already received.
        auto r = GetNow(client, [&] { auto q = Req(server.Url(path)); q.maxBytes = 1024; return q; }());
        EXPECT_FALSE(r.completed) << path;
        EXPECT_NE(r.error.find("larger than"), std::string::npos) << path << ": " << r.error;
        EXPECT_TRUE(r.body.empty());
    }
}

TEST_F(HttpClientTest, RedirectChainsStopAtTheLimit) {
    auto r = GetNow(client, [&] { auto q = Req(server.Url("/loop/0")); q.maxRedirects = 3; return q; }());
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.error.empty());
}

// A 404 is still a full exchange: completed says an answer arrived, while Ok also depends on the
// status.
TEST_F(HttpClientTest, HttpErrorStatusIsCompletedButNotOk) {
    auto r = GetNow(client, Req(server.Url("/missing")));
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.Ok());
}

TEST_F(HttpClientTest, RefusesOtherSchemesAndFileUnlessAllowed) {
    auto dir = std::filesystem::temp_directory_path() / "plexo_http_file_test";
    std::filesystem::create_directories(dir);
    auto file = dir / "doc.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // client reads it.
    std::ofstream(file) << R"({"k":"v"})";
    std::string fileUrl = "file://" + file.string();

    EXPECT_FALSE(GetNow(client, Req("ftp://127.0.0.1/x")).completed);
    EXPECT_FALSE(GetNow(client, Req("no scheme at all")).completed);
    EXPECT_FALSE(GetNow(client, Req(fileUrl)).completed);
    // Same URL as the refused request above; only allowFile differs, so the flag alone decides.
    auto r = GetNow(client, [&] { auto q = Req(fileUrl); q.allowFile = true; return q; }());
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, R"({"k":"v"})");
    std::filesystem::remove_all(dir);
}

TEST_F(HttpClientTest, UnreachableServerFailsWithinTheTimeout) {
    auto start = std::chrono::steady_clock::now();
    // Port 1 on loopback refuses at once.
    auto r = GetNow(client, [&] { auto q = Req("http://127.0.0.1:1/x"); q.connectTimeoutMs = 1000; q.totalTimeoutMs = 2000; return q; }());
    EXPECT_FALSE(r.completed);
    // Three seconds leaves one second of slack over the total timeout of 2000 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(UrlScheme, LowerCasesAndRejectsJunk) {
    EXPECT_EQ(UrlScheme("HTTPS://x"), "https");
    EXPECT_EQ(UrlScheme("file:///tmp/a"), "file");
    // An empty result stands for no usable scheme: nothing before the separator, no separator, or
    // a space inside the name.
    EXPECT_EQ(UrlScheme("://x"), "");
    EXPECT_EQ(UrlScheme("no-scheme"), "");
    EXPECT_EQ(UrlScheme("a b://x"), "");
}

}  // namespace
}  // namespace plexo::net
