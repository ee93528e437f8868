#pragma once
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP/1.1 server on 127.0.0.1 with a free port, for tests: one thread per connection, one
// request per connection, answered by the test's own route.
class HttpServer {
  public:
    struct Request {
        std::string method, target, body;
        std::map<std::string, std::string> headers;  // names lower-cased
    };
    // The whole response to send (status line, headers and body) for a request.
    using Route = std::function<std::string(const Request&)>;

    explicit HttpServer(Route route);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::string url(const std::string& path) const;
    std::vector<Request> requests() const;
    // Blocks until `count` requests have arrived (true), or `seconds` passed (false).
    bool waitForRequests(size_t count, int seconds) const;
    // Blocks a route until the server is being stopped, or `seconds` passed (a request that hangs).
    void holdUntilStopping(int seconds);

    // A response with this status and body ("Connection: close"); `extra` adds header lines.
    static std::string response(int code, const std::string& body, const std::string& extra = "");
    // The target's path without its query.
    static std::string pathOf(const std::string& target);

  private:
    void acceptLoop();
    void serve(int fd);

    Route route_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> handlers_;  // touched by the acceptor thread only, until it is joined
    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;  // stopping, or a request recorded
    bool stopping_ = false;
    std::vector<Request> requests_;
};
