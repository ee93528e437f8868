/*
 * Hashes a file in 64 KiB pieces through OpenSSL and returns the digest as hex, or an empty string
 * when a step fails.
 */
#include "host/DesktopHost.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace host {

std::string sha256OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "";
    std::vector<char> buffer(1 << 16);
    // The last, short read fails yet leaves its bytes in gcount: 70000 bytes come as 65536, then
    // 4464, then 0 ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(in.gcount())) != 1) return "";
    // Reaching the end does not set badbit, so this catches only real read errors.
    if (in.bad()) return "";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
    std::string hex;
    char part[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(part, sizeof part, "%02x", digest[i]);
        hex += part;
    }
    return hex;
}

}  // namespace host
