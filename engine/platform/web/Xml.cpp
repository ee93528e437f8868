#include "engine/platform/Xml.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/platform/Json.h"

namespace eng {
namespace {

// The browser's own XML parser reads the document; its elements come back as JSON text,
// {"n": name, "t": first text, "c": [children]}, or {"error": why}. Malloc'ed; the caller frees it.
// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(char*, parseXmlToJson, (const char* xml, int length, int maxDepth), {
    const text = UTF8ToString(xml, length);
    let out;
    try {
        const doc = new DOMParser().parseFromString(text, "application/xml");
        const error = doc.getElementsByTagName("parsererror")[0];
        const walk = function(e, depth) {
            if (depth > maxDepth) throw new Error("nested too deep");
            const first = e.firstChild;
            const node = {n: e.tagName, t: first && (first.nodeType === 3 || first.nodeType === 4) ? first.nodeValue : "", c: []};
            // Plain DOM Level 2 (childNodes, nodeType): node's stand-in parser for the unit tests has no more.
            for (let c = e.firstChild; c; c = c.nextSibling)
                if (c.nodeType === 1) node.c.push(walk(c, depth + 1));
            return node;
        };
        if (error) out = {error: (error.textContent || "not XML").split("\n")[0]};
        else if (!doc.documentElement) out = {error: "no element"};
        else out = walk(doc.documentElement, 1);
    } catch (e) {
        out = {error: String(e.message || e)};
    }
    return allocateUTF8(JSON.stringify(out));
});
// clang-format on

XmlElement elementOf(const rapidjson::Value& v) {
    XmlElement e;
    e.name = v["n"].GetString();
    e.text = v["t"].GetString();
    for (const rapidjson::Value& c : v["c"].GetArray()) e.children.push_back(elementOf(c));
    return e;
}

}  // namespace

std::optional<XmlElement> parseXml(std::string_view xml, std::string& error) {
    char* json = parseXmlToJson(xml.data(), static_cast<int>(xml.size()), kXmlMaxDepth);
    rapidjson::Document doc;
    const bool read = parseJson(json, doc, error);
    std::free(json);
    if (!read) return std::nullopt;
    if (doc.HasMember("error")) {
        error = doc["error"].GetString();
        return std::nullopt;
    }
    return elementOf(doc);
}

}  // namespace eng
