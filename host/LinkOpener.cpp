/*
 * Checks that a link is a web address, then logs it in redacted form and, unless headless, passes
 * the full address to the spawner as xdg-open's argument.
 */
#include "host/LinkOpener.h"

#include <cctype>

#include "engine/platform/Http.h"
#include "engine/platform/Log.h"

namespace host {

bool isWebUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t start;
    if (lower.rfind("https://", 0) == 0)
        start = 8;
    else if (lower.rfind("http://", 0) == 0)
        start = 7;
    else
        return false;
    if (start >= url.size() || url[start] == '/') return false;  // no host
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool LinkOpener::open(const std::string& url) const {
    const std::string shown = eng::HttpClient::redactedUrl(url);
    // This comes before the headless return, so a headless run refuses the same links.
    if (!isWebUrl(url)) {
        LOG_WARN("link refused (only http and https open): %s", shown.c_str());
        return false;
    }
    if (headless_) {
        LOG_INFO("link (headless, not opened): %s", shown.c_str());
        return true;
    }
    LOG_INFO("opening link %s", shown.c_str());
    return spawner_({"xdg-open", url});
}

}  // namespace host
