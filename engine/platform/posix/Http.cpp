#include "engine/platform/Http.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/TaskQueue.h"

namespace eng {

namespace {

const char* methodName(HttpRequest::Method method) {
    return method == HttpRequest::Method::Post ? "POST" : "GET";
}

// One request from queueing to delivery. Owns its curl handle and, for a download, its temporary
// file, which is removed unless the transfer succeeded and renamed it into place.
struct Transfer {
    HttpRequest request;
    HttpCallback callback;
    TaskQueue* queue = nullptr;

    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    FILE* file = nullptr;
    std::string tempPath;
    size_t received = 0;
    bool tooLarge = false;
    int writeErrno = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        discardTempFile();
    }
    // An unfinished download's part file goes before anyone hears that the transfer is over.
    void discardTempFile() {
        if (file) std::fclose(file);
        file = nullptr;
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
        tempPath.clear();
    }
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (length > t->request.maxBodyBytes - t->received) {
        t->tooLarge = true;
        return 0;  // a short count makes curl abort the transfer
    }
    t->received += length;
    if (!t->file) {
        t->body.append(data, length);
        return length;
    }
    if (std::fwrite(data, 1, length, t->file) != length) {
        t->writeErrno = errno;
        return 0;
    }
    return length;
}

// Builds the curl handle; an error text when an option was refused.
std::string configure(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return "cannot create a curl handle";
    const HttpRequest& r = t.request;
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(t.easy, option, value);
    };
    set(CURLOPT_URL, r.url.c_str());
    set(CURLOPT_ERRORBUFFER, t.errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);  // time-outs must not use signals on a worker thread
    // Links come from outside the program: no file://, ftp:// or the like, not even by redirect.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, r.maxRedirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_ACCEPT_ENCODING, "");  // the size limit counts decoded bytes, so gzip is safe
    // Refuses early when the server announces a longer body; onData enforces it in any case.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
    set(CURLOPT_WRITEFUNCTION, onData);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_USERAGENT, "DiceJar/1");
    for (const auto& line : r.headers) t.headers = curl_slist_append(t.headers, line.c_str());
    if (r.method == HttpRequest::Method::Post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        set(CURLOPT_POSTFIELDS, r.body.c_str());
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + r.contentType).c_str());
        t.headers = curl_slist_append(t.headers, "Expect:");  // no 100-continue round trip
    }
    set(CURLOPT_HTTPHEADER, t.headers);
    if (rc != CURLE_OK) return std::string("curl refused an option: ") + curl_easy_strerror(rc);
    return "";
}

// A temporary file beside the download's target, so the final rename stays on one file system.
std::string openTempFile(Transfer& t) {
    std::string pattern = t.request.downloadPath + ".part-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::string("cannot create a file beside the target: ") + std::strerror(errno);
    ::fchmod(fd, 0644);
    t.tempPath = pattern;
    t.file = ::fdopen(fd, "wb");
    if (!t.file) {
        ::close(fd);
        return std::string("cannot open the temporary file: ") + std::strerror(errno);
    }
    return "";
}

std::string transferError(const Transfer& t, CURLcode result) {
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return "body larger than " + std::to_string(t.request.maxBodyBytes) + " bytes";
    if (t.writeErrno) return std::string("cannot write the file: ") + std::strerror(t.writeErrno);
    return t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
}

// Moves a finished download into place; an error text when it could not.
std::string saveDownload(Transfer& t) {
    FILE* file = t.file;
    t.file = nullptr;
    if (std::fflush(file) != 0 || std::fclose(file) != 0)
        return std::string("cannot write the file: ") + std::strerror(errno);
    if (std::rename(t.tempPath.c_str(), t.request.downloadPath.c_str()) != 0)
        return std::string("cannot move the file into place: ") + std::strerror(errno);
    t.tempPath.clear();
    return "";
}

// Hands the response to the main thread. Posting comes before ending the work, so whoever waits
// for in-flight work never sees neither the request nor its result.
void deliver(Transfer& t, HttpResponse response) {
    const char* method = methodName(t.request.method);
    const std::string where = HttpClient::redactedUrl(t.request.url);
    if (response.succeeded)
        LOG_DEBUG("http: %s %s [%s] -> %ld", method, where.c_str(), t.request.tag.c_str(), response.code);
    else
        LOG_WARN("http: %s %s [%s] failed: %s", method, where.c_str(), t.request.tag.c_str(),
                 response.error.c_str());
    t.discardTempFile();
    t.queue->post([callback = std::move(t.callback), response = std::move(response)] {
        if (callback) callback(response);
    });
    t.queue->endWork();
}

void deliverFailure(Transfer& t, const std::string& error) {
    HttpResponse response;
    response.tag = t.request.tag;
    response.error = error;
    deliver(t, std::move(response));
}

}  // namespace

// The network thread and what it owns. `incoming` is shared with senders; everything else is the
// thread's alone until it has been joined.
struct HttpClient::Worker {
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    std::thread thread;

    Worker() : multi(curl_multi_init()) {
        if (multi) thread = std::thread([this] { run(); });
    }

    ~Worker() {
        if (!multi) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        for (auto& [easy, t] : active) {
            curl_multi_remove_handle(multi, easy);
            t->discardTempFile();
            t->queue->endWork();
        }
        active.clear();
        for (auto& t : incoming) t->queue->endWork();
        incoming.clear();
        curl_multi_cleanup(multi);
    }

    void add(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(t));
        }
        curl_multi_wakeup(multi);
    }

    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) return;
                fresh.swap(incoming);
            }
            for (auto& t : fresh) start(std::move(t));
            int running = 0;
            curl_multi_perform(multi, &running);
            finishDone();
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void start(std::unique_ptr<Transfer> t) {
        std::string error = configure(*t);
        if (error.empty() && !t->request.downloadPath.empty()) error = openTempFile(*t);
        if (error.empty() && curl_multi_add_handle(multi, t->easy) != CURLM_OK)
            error = "cannot start the transfer";
        if (!error.empty()) {
            deliverFailure(*t, error);
            return;
        }
        CURL* easy = t->easy;
        active.emplace(easy, std::move(t));
    }

    void finishDone() {
        // Messages die with their handle: copy them out before finishing any transfer.
        std::vector<std::pair<CURL*, CURLcode>> done;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) done.emplace_back(msg->easy_handle, msg->data.result);
        for (auto [easy, result] : done) {
            auto it = active.find(easy);
            if (it == active.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            active.erase(it);
            curl_multi_remove_handle(multi, easy);
            finish(*t, result);
        }
    }

    static void finish(Transfer& t, CURLcode result) {
        HttpResponse response;
        response.tag = t.request.tag;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.code);
        if (result != CURLE_OK)
            response.error = transferError(t, result);
        else if (response.code < 200 || response.code >= 300)
            response.error = "HTTP status " + std::to_string(response.code);
        else if (t.file)
            response.error = saveDownload(t);
        response.succeeded = response.error.empty();
        if (response.succeeded && !t.request.downloadPath.empty()) response.filePath = t.request.downloadPath;
        response.body = std::move(t.body);
        deliver(t, std::move(response));
    }
};

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    return instance;
}

HttpClient::HttpClient() {
    // Once per process, before any thread uses curl; the singleton makes it happen once.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) LOG_ERROR("http: curl cannot start");
}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::send(HttpRequest request, HttpCallback callback) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->callback = std::move(callback);
    t->queue = &Director::getInstance()->getTaskQueue();
    t->queue->beginWork();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_ || !worker_->multi) worker_ = std::make_unique<Worker>();
    if (!worker_->multi) {
        deliverFailure(*t, "cannot start the network thread");
        return;
    }
    worker_->add(std::move(t));
}

void HttpClient::shutdown() {
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        worker.swap(worker_);
    }
    worker.reset();  // joins outside the lock, so a sender is never stuck behind it
}

std::string HttpClient::resolveUrl(const std::string& base, const std::string& reference) {
    CURLU* url = curl_url();
    if (!url) return "";
    std::string out;
    // Setting a relative URL on a handle that holds the base resolves it as a browser would.
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) out = text;
        curl_free(text);
    }
    curl_url_cleanup(url);
    return out;
}

}  // namespace eng
