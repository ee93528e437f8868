#pragma once
#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace eng {

// No file of ours nests anywhere near this deep; deeper is taken for a damaged or hostile file, which
// also keeps the readers that walk a document recursively far from the end of the stack.
inline constexpr int kJsonMaxDepth = 256;

// Parses `text` into `doc` without recursion (so no input can exhaust the stack) and with doubles read
// exactly. False when the text is not one JSON value with nothing but white space after it (a NUL
// byte included), or nests objects and arrays deeper than
// `maxDepth`; `error` then says what and at which byte offset, and `doc` is left null.
bool parseJson(std::string_view text, rapidjson::Document& doc, std::string& error,
               int maxDepth = kJsonMaxDepth);

}  // namespace eng
