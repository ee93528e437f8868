/*
 * Sends HTTP requests from the browser and hands each answer to the callback through the
 * Director's task queue, so a callback never runs inside send. A request that passes the URL check
 * becomes a heap-allocated Transfer that travels as the fetch's user data; finish takes it back,
 * turns the status and bytes into a response or a saved file, and posts it. Each beginWork in send
 * is matched by one endWork in finish. A generation number, copied into every Transfer, decides
 * whether its answer is still wanted.
 */
#include "engine/platform/Http.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/TaskQueue.h"

// Requests go through the browser's fetch (emscripten's fetch library); their callbacks come on the
// main thread between frames and are posted to the task queue, as the desktop's network thread does.
// The browser verifies TLS and follows redirects itself; cross-origin requests need the server's
// consent (CORS), as for any page.
namespace eng {
namespace {

const char* methodName(HttpRequest::Method method) {
    return method == HttpRequest::Method::Post ? "POST" : "GET";
}

// Searching backwards from position 0 can match only at the very start. The comparison is
// case-sensitive.
bool isHttpUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The whole body into `path`, through a temporary file renamed into place only when complete.
std::string saveDownload(const std::string& path, const char* data, size_t size) {
    // For "a.zip" the bytes go to "a.zip.part" in the same directory, so a failed write leaves
    // whatever was at "a.zip" untouched. An empty return means success; any other text is the
    // error.
    const std::string temp = path + ".part";
    {
        // The inner scope closes the stream, flushing its buffer, before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        if (!out) {
            std::remove(temp.c_str());
            return "cannot write " + temp;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return "cannot rename the download to " + path;
    }
    return "";
}

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(char*, resolveInBrowser, (const char* base, const char* reference), {
    try {
        const url = new URL(UTF8ToString(reference), UTF8ToString(base));
        return allocateUTF8(url.href);
    } catch (e) {
        return allocateUTF8("");
    }
});
// clang-format on

}  // namespace

// One request under way; it outlives the call until the browser answers.
struct HttpClient::Worker {
    // Owns every string the fetch attributes point into, so it has to stay in place until finish
    // deletes it.
    struct Transfer {
        HttpRequest request;
        HttpCallback callback;
        TaskQueue* queue = nullptr;
        uint64_t generation = 0;
        std::vector<std::string> headerText;      // "name", "value", ...
        std::vector<const char*> headerPointers;  // into headerText, null-ended
    };
    uint64_t generation = 1;  // a shutdown drops what the older generations asked for

    // The browser's answer, success or not: the response goes to the task queue.
    static void finish(emscripten_fetch_t* fetch);
};

void HttpClient::Worker::finish(emscripten_fetch_t* fetch) {
    // Takes back the ownership that send released; the Transfer is freed on return.
    std::unique_ptr<Transfer> t(static_cast<Transfer*>(fetch->userData));
    HttpResponse response;
    response.tag = t->request.tag;
    response.code = fetch->status;
    const std::string where = HttpClient::redactedUrl(t->request.url);
    if (fetch->status >= 200 && fetch->status < 300) {
        // With a limit of 1000, a body of 1000 bytes passes and one of 1001 fails, before anything
        // is saved or copied.
        if (static_cast<size_t>(fetch->numBytes) > t->request.maxBodyBytes) {
            response.error = "body over " + std::to_string(t->request.maxBodyBytes) + " bytes";
        } else if (!t->request.downloadPath.empty()) {
            response.error =
                saveDownload(t->request.downloadPath, fetch->data, static_cast<size_t>(fetch->numBytes));
            if (response.error.empty()) response.filePath = t->request.downloadPath;
        } else {
            response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
        response.succeeded = response.error.empty();
    } else {
        // Status 0 means that no HTTP reply came, so there is no number to report.
        response.error = fetch->status ? "HTTP status " + std::to_string(fetch->status) : "no answer";
    }
    // Closing frees the fetch and its data, so the status and body have been copied out by now.
    emscripten_fetch_close(fetch);
    if (response.succeeded)
        LOG_DEBUG("http: %s %s [%s] -> %ld", methodName(t->request.method), where.c_str(),
                  t->request.tag.c_str(), response.code);
    else
        LOG_WARN("http: %s %s [%s] failed: %s", methodName(t->request.method), where.c_str(),
                 t->request.tag.c_str(), response.error.c_str());
    HttpClient::Worker* worker = HttpClient::getInstance().worker_.get();
    // A request sent at generation 1 and answered after a shutdown finds 2 here, and its callback
    // is dropped.
    if (worker && worker->generation == t->generation)
        t->queue->post([callback = std::move(t->callback), response = std::move(response)] {
            if (callback) callback(response);
        });
    // Runs for dropped answers too, or the queue would go on counting this request as work.
    t->queue->endWork();
}

HttpClient& HttpClient::getInstance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::send(HttpRequest request, HttpCallback callback) {
    TaskQueue& queue = Director::getInstance()->getTaskQueue();
    if (!isHttpUrl(request.url)) {
        LOG_WARN("http: %s refused (only http and https)", redactedUrl(request.url).c_str());
        HttpResponse response;
        response.tag = request.tag;
        response.error = "only http and https URLs are fetched";
        // Refusals are posted as well, so the caller sees the same order of events as for a real
        // answer; beginWork has not been called yet.
        queue.post([callback = std::move(callback), response] {
            if (callback) callback(response);
        });
        return;
    }
    auto t = std::make_unique<Worker::Transfer>();
    t->queue = &queue;
    t->generation = worker_->generation;
    for (const std::string& line : request.headers) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        t->headerText.push_back(line.substr(0, colon));
        // "Accept: text/html" gives "Accept" and "text/html"; a value of nothing but spaces
        // becomes an empty string.
        t->headerText.push_back(line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos
                                                ? line.size()
                                                : line.find_first_not_of(' ', colon + 1)));
    }
    if (request.method == HttpRequest::Method::Post) {
        t->headerText.push_back("Content-Type");
        t->headerText.push_back(request.contentType);
    }
    t->request = std::move(request);
    t->callback = std::move(callback);
    // Pointers are taken only once headerText is complete, since a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (const std::string& text : t->headerText) t->headerPointers.push_back(text.c_str());
    t->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, methodName(t->request.method));
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(t->request.totalTimeoutMs);
    attr.requestHeaders = t->headerPointers.data();
    if (t->request.method == HttpRequest::Method::Post) {
        attr.requestData = t->request.body.data();
        attr.requestDataSize = t->request.body.size();
    }
    attr.onsuccess = Worker::finish;
    attr.onerror = Worker::finish;
    attr.userData = t.get();
    queue.beginWork();
    // A copy, because t is null after the release and finish may delete the Transfer that holds
    // the original.
    const std::string url = t->request.url;
    t.release();  // the browser's answer owns it now
    emscripten_fetch(&attr, url.c_str());
}

// Cancels no fetch: answers under way still reach finish, which discards them, while requests sent
// afterwards carry the new number and are delivered.
void HttpClient::shutdown() {
    ++worker_->generation;
}

std::string HttpClient::resolveUrl(const std::string& base, const std::string& reference) {
    // The browser's URL parser does the joining: "c" against a base path of /a/b gives /a/c. The
    // text is allocated on the C heap and freed here; a reference that cannot be parsed comes back
    // empty and fails the check below, as do other schemes.
    char* text = resolveInBrowser(base.c_str(), reference.c_str());
    std::string out = text;
    std::free(text);
    return isHttpUrl(out) ? out : "";
}

}  // namespace eng
