#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct HttpRequest {
    enum class Method { Get, Post };

    Method method = Method::Get;
    std::string url;   // http:// or https:// only; redirects may not leave those either
    std::string body;  // sent with Post
    std::string contentType = "application/x-www-form-urlencoded";
    std::vector<std::string> headers;  // extra "Name: value" lines
    std::string tag;                   // handed back in the response, for the caller to tell requests apart
    long connectTimeoutMs = 10'000;    // 0: no limit
    long totalTimeoutMs = 60'000;      // the whole transfer, redirects included; 0: no limit
    size_t maxBodyBytes = 32u << 20;   // a longer body aborts the transfer and fails it
    long maxRedirects = 5;
    // When set, the body goes to this file instead of memory: written under a temporary name in
    // the same folder and renamed only when the whole transfer succeeded, so a failed download
    // never leaves a half file (nor damages an older one of the same name).
    std::string downloadPath;
};

struct HttpResponse {
    std::string tag;
    bool succeeded = false;  // a 2xx status and the whole body received (and, for a download, saved)
    long code = 0;         // the HTTP status; 0 when none arrived (refused, time-out before the header, ...)
    std::string error;     // why it failed; empty on success
    std::string body;      // empty for a download
    std::string filePath;  // a download's saved file, set only on success
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Requests run on one network thread (libcurl's multi interface, so transfers run side by side);
// each callback runs later on the main thread, from the Director's task queue. TLS peers and host
// names are always verified. Every failure (HTTP error status, time-out, refused connection, body
// over the limit, unwritable download) arrives as a response with succeeded = false and one log line.
class HttpClient {
  public:
    static HttpClient& getInstance();

    // Queues the request; the callback (may be empty) runs on the main thread once it finished.
    // The request counts as work in flight on the task queue until its callback has been posted.
    void send(HttpRequest request, HttpCallback callback);
    void get(const std::string& url, const std::string& tag, HttpCallback callback);
    void postForm(const std::string& url, const std::string& body, const std::string& tag,
                  HttpCallback callback);

    // Stops the network thread; unfinished requests are dropped without a callback (their
    // temporary files removed). A later send starts the thread again. Also run at exit.
    void shutdown();

    // application/x-www-form-urlencoded: "k1=v1&k2=v2", each key and value escaped.
    static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);
    // Escapes all but letters, digits and "-._~"; a space becomes "+".
    static std::string formEscape(const std::string& text);
    // The URL without its user name, password, query and fragment: what logs may show.
    static std::string redactedUrl(const std::string& url);
    // `reference` (absolute, or relative as in a web page) taken against the absolute `base`; ""
    // when either cannot be read as a URL.
    static std::string resolveUrl(const std::string& base, const std::string& reference);

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

  private:
    HttpClient();
    ~HttpClient();

    struct Worker;
    std::mutex mutex_;  // guards worker_: send and shutdown may come from any thread
    std::unique_ptr<Worker> worker_;
};

}  // namespace eng
