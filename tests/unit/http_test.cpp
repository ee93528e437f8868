#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/HttpServer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/Http.h"

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

std::string response(int code, const std::string& body, const std::string& extra = "") {
    return HttpServer::response(code, body, extra);
}

// Fixed routes of the client's tests.
std::string route(HttpServer& server, const HttpServer::Request& r) {
    if (r.target == "/hello") return response(200, "hello world");
    if (r.target == "/echo") return response(200, r.body);
    if (r.target == "/missing") return response(404, "not here");
    if (r.target == "/redirect") return response(302, "", "Location: /hello\r\n");
    if (r.target == "/loop") return response(302, "", "Location: /loop\r\n");
    if (r.target == "/big") return response(200, std::string(100'000, 'x'));
    // No length announced: only counting the bytes as they come can stop it.
    if (r.target == "/big-unannounced")
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(100'000, 'y');
    if (r.target == "/slow") {
        server.holdUntilStopping(10);
        return response(200, "late");
    }
    return response(500, "no route");
}

class HttpTest : public ::testing::Test {
  protected:
    eng::TaskQueue& queue() { return eng::Director::getInstance()->getTaskQueue(); }

    void SetUp() override {
        queue().drain();
        ASSERT_TRUE(temp_.ok());
        dir_ = temp_.path().string();
    }

    void TearDown() override { HttpClient::getInstance().shutdown(); }

    // Blocks until every request has been posted back, without running the callbacks.
    void waitUntilPosted() {
        ASSERT_TRUE(queue().waitUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(20)))
            << "requests never finished";
    }

    // Sends one request and returns its response, delivered through the main-thread queue.
    HttpResponse fetch(HttpRequest request) {
        HttpResponse got;
        bool called = false;
        HttpClient::getInstance().send(std::move(request), [&](const HttpResponse& r) {
            got = r;
            called = true;
        });
        waitUntilPosted();
        queue().drain();
        EXPECT_TRUE(called);
        return got;
    }

    HttpRequest get(const std::string& url) {
        HttpRequest r;
        r.url = url;
        r.tag = "t";
        return r;
    }

    std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    HttpServer server_{[this](const HttpServer::Request& r) { return route(server_, r); }};
    TempDir temp_{"dicejar-http"};
    std::string dir_;
};

TEST_F(HttpTest, GetDeliversBodyCodeAndTag) {
    HttpRequest r = get(server_.url("/hello"));
    r.tag = "greeting";
    HttpResponse res = fetch(r);
    EXPECT_TRUE(res.succeeded) << res.error;
    EXPECT_EQ(res.code, 200);
    EXPECT_EQ(res.body, "hello world");
    EXPECT_EQ(res.tag, "greeting");
    EXPECT_TRUE(res.error.empty());
}

TEST_F(HttpTest, RedirectIsFollowed) {
    HttpResponse res = fetch(get(server_.url("/redirect")));
    EXPECT_TRUE(res.succeeded) << res.error;
    EXPECT_EQ(res.body, "hello world");
}

TEST_F(HttpTest, PostFormBodyArrivesUrlEncoded) {
    const std::string body =
        HttpClient::formEncode({{"country", "US"}, {"ad id", "a&b=c"}, {"sign", "x+y/é~._-"}});
    EXPECT_EQ(body, "country=US&ad+id=a%26b%3Dc&sign=x%2By%2F%C3%A9~._-");

    bool called = false;
    HttpClient::getInstance().postForm(server_.url("/echo"), body, "upToServer", [&](const HttpResponse& r) {
        called = true;
        EXPECT_TRUE(r.succeeded) << r.error;
        EXPECT_EQ(r.tag, "upToServer");
        EXPECT_EQ(r.body, body);
    });
    waitUntilPosted();
    queue().drain();
    ASSERT_TRUE(called);
    ASSERT_EQ(server_.requests().size(), 1u);
    const HttpServer::Request seen = server_.requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpTest, FailuresArriveAsFailedResponses) {
    // A socket bound but not listening refuses connections for as long as it stays open.
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    struct Case {
        const char* name;
        std::function<HttpRequest()> make;
        long code;  // -1: any
        const char* errorPart;
    };
    const std::vector<Case> cases = {
        {"not found", [&] { return get(server_.url("/missing")); }, 404, "404"},
        {"time-out",
         [&] {
             HttpRequest r = get(server_.url("/slow"));
             r.totalTimeoutMs = 200;
             return r;
         },
         0, "timed out"},
        {"announced body over the limit",
         [&] {
             HttpRequest r = get(server_.url("/big"));
             r.maxBodyBytes = 1000;
             return r;
         },
         -1, "larger than 1000"},
        {"unannounced body over the limit",
         [&] {
             HttpRequest r = get(server_.url("/big-unannounced"));
             r.maxBodyBytes = 1000;
             return r;
         },
         -1, "larger than 1000"},
        {"connection refused", [&] { return get(refusedUrl); }, 0, ""},
        {"redirect loop", [&] { return get(server_.url("/loop")); }, -1, "edirect"},
        {"file scheme", [&] { return get("file:///etc/hostname"); }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse res = fetch(c.make());
        EXPECT_FALSE(res.succeeded);
        if (c.code >= 0) {
            EXPECT_EQ(res.code, c.code);
        }
        EXPECT_FALSE(res.error.empty());
        EXPECT_NE(res.error.find(c.errorPart), std::string::npos) << res.error;
        EXPECT_EQ(res.tag, "t");
    }
    ::close(closed);
}

TEST_F(HttpTest, ResultsWaitForTheMainThreadQueue) {
    const auto mainThread = std::this_thread::get_id();
    int calls = 0;
    for (const char* path : {"/hello", "/missing", "/echo"}) {
        HttpClient::getInstance().get(server_.url(path), path, [&](const HttpResponse&) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++calls;
        });
    }
    // A quick worker may already have posted a result, but none has run: only a frame runs them.
    EXPECT_EQ(calls, 0);
    waitUntilPosted();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(queue().pending(), 3u);
    eng::Director::getInstance()->tick(1.0f / 60);
    EXPECT_EQ(calls, 3);
}

TEST_F(HttpTest, DownloadWritesTheFileOnlyWhenComplete) {
    const std::string target = dir_ + "/0.zip";
    { std::ofstream(target) << "older"; }
    // Failures leave the older file as it was and no temporary file behind.
    for (const char* path : {"/missing", "/big-unannounced"}) {
        SCOPED_TRACE(path);
        HttpRequest r = get(server_.url(path));
        r.downloadPath = target;
        r.maxBodyBytes = 1000;
        HttpResponse res = fetch(r);
        EXPECT_FALSE(res.succeeded);
        EXPECT_TRUE(res.filePath.empty());
        EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"0.zip"});
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
    }

    HttpRequest r = get(server_.url("/big"));
    r.downloadPath = target;
    HttpResponse res = fetch(r);
    ASSERT_TRUE(res.succeeded) << res.error;
    EXPECT_EQ(res.filePath, target);
    EXPECT_TRUE(res.body.empty());
    EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"0.zip"});
    EXPECT_EQ(std::filesystem::file_size(target), 100'000u);

    HttpRequest nowhere = get(server_.url("/hello"));
    nowhere.downloadPath = dir_ + "/no/such/folder/1.zip";
    EXPECT_FALSE(fetch(nowhere).succeeded);
}

TEST_F(HttpTest, ShutdownDropsUnfinishedRequests) {
    bool called = false;
    HttpRequest r = get(server_.url("/slow"));
    r.downloadPath = dir_ + "/slow.bin";
    HttpClient::getInstance().send(r, [&](const HttpResponse&) { called = true; });
    // Wait until the transfer is under way, so its temporary file exists.
    ASSERT_TRUE(server_.waitForRequests(1, 10));
    ASSERT_EQ(server_.requests().size(), 1u);

    HttpClient::getInstance().shutdown();
    EXPECT_EQ(queue().inFlight(), 0);
    queue().drain();
    EXPECT_FALSE(called);
    EXPECT_TRUE(filesIn(dir_).empty());

    // The client starts again on the next request.
    EXPECT_TRUE(fetch(get(server_.url("/hello"))).succeeded);
}

TEST(HttpUrl, RedactedUrlKeepsNoCredentialsOrQuery) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://user:secret@ads.example.com/a/b?token=1#x", "https://ads.example.com/a/b"},
        {"http://ads.example.com/index.php/adAction?sign=abc", "http://ads.example.com/index.php/adAction"},
        {"http://host:8080", "http://host:8080"},
        {"http://host/path/with@sign", "http://host/path/with@sign"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HttpClient::redactedUrl(in), out) << in;
}

}  // namespace
