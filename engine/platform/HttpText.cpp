/*
 * Fills in an HttpRequest for a plain GET or a form POST and hands it to send, and prepares text
 * for such requests. formEncode passes both halves of each pair through formEscape, so a '&' or
 * '=' inside a field cannot be taken for a separator. Nothing here keeps state between calls.
 */
#include "engine/platform/Http.h"

#include <algorithm>
#include <cctype>

// The client's parts that are the same on every platform: the short forms of a request and the text
// helpers.
namespace eng {

void HttpClient::get(const std::string& url, const std::string& tag, HttpCallback callback) {
    HttpRequest request;
    request.url = url;
    request.tag = tag;
    send(std::move(request), std::move(callback));
}

void HttpClient::postForm(const std::string& url, const std::string& body, const std::string& tag,
                          HttpCallback callback) {
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = url;
    request.body = body;
    request.tag = tag;
    send(std::move(request), std::move(callback));
}

std::string HttpClient::formEscape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Bytes are taken unsigned so that c >> 4 stays within kHex; a multi-byte character is escaped
    // byte by byte, so UTF-8 "é" (C3 A9) becomes %C3%A9.
    for (unsigned char c : text) {
        if ((c < 0x80 && std::isalnum(c)) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string HttpClient::formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        out += formEscape(key);
        out += '=';
        out += formEscape(value);
    }
    return out;
}

std::string HttpClient::redactedUrl(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = out.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = std::min(out.find('/', hostStart), out.size());
    const size_t at = out.rfind('@', hostEnd);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    return out;
}

}  // namespace eng
