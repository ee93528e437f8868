/*
 * Accepts loopback connections on one thread and answers each on a thread of its own: the request
 * is read whole, recorded under mutex_, announced through wake_, and only then handed to the
 * route, whose string is sent as it stands. Stopping sets stopping_, wakes held routes, joins the
 * acceptor and then the handlers, and closes the listener last, once no thread polls it.
 */
#include "support/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

bool readRequest(int fd, HttpServer::Request& r) {
    std::string data;
    char buf[4096];
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
    }
    std::istringstream head(data.substr(0, headerEnd));
    std::string line;
    std::getline(head, line);
    std::istringstream(line) >> r.method >> r.target;
    while (std::getline(head, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (!value.empty() && value.back() == '\r') value.pop_back();
        r.headers[name] = value;
    }
    const size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
    // The last read may have brought part of the body along: with a length of 10 and 4 bytes here,
    // the loop waits for 6 more.
    r.body = data.substr(headerEnd + 4);
    while (r.body.size() < length) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        r.body.append(buf, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

HttpServer::HttpServer(Route route) : route_(std::move(route)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, the port is 0, which lets the system pick a free one; getsockname then tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        std::abort();
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The acceptor goes first, as it alone adds to handlers_; the loop below would otherwise race
    // with it.
    acceptor_.join();
    for (auto& t : handlers_) t.join();
    ::close(listener_);
}

std::string HttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpServer::Request> HttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool HttpServer::waitForRequests(size_t count, int seconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, std::chrono::seconds(seconds), [&] { return requests_.size() >= count; });
}

void HttpServer::holdUntilStopping(int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting gives up the mutex, so other requests are still recorded while this route hangs.
    wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping_; });
}

std::string HttpServer::response(int code, const std::string& body, const std::string& extra) {
    std::ostringstream out;
    out << "HTTP/1.1 " << code << " X\r\nContent-Length: " << body.size() << "\r\n"
        << extra << "Connection: close\r\n\r\n"
        << body;
    return out.str();
}

std::string HttpServer::pathOf(const std::string& target) {
    return target.substr(0, target.find('?'));
}

void HttpServer::acceptLoop() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms limit brings the loop back to look at stopping_ even when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd >= 0) handlers_.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpServer::serve(int fd) {
    Request r;
    if (readRequest(fd, r)) {
        {
            // Recorded before the route runs, so a test can wait for a request whose route hangs.
            // The lock ends with this block because a route may call holdUntilStopping or
            // requests, which take it too.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(r);
        }
        wake_.notify_all();
        const std::string out = route_(r);
        size_t sent = 0;
        while (sent < out.size()) {
            // send may take only part of the data; MSG_NOSIGNAL turns a closed peer into an error
            // return rather than a SIGPIPE.
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }
    ::close(fd);
}
