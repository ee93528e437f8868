#include "engine/platform/Xml.h"

#include <tinyxml2.h>

namespace eng {
namespace {

// tinyxml2 refuses documents nested past kXmlMaxDepth (its own limit is the same), so this
// recursion is bounded.
XmlElement copyOf(const tinyxml2::XMLElement& e) {
    XmlElement out;
    out.name = e.Name();
    out.text = e.GetText() ? e.GetText() : "";
    out.line = e.GetLineNum();
    for (auto c = e.FirstChildElement(); c; c = c->NextSiblingElement()) out.children.push_back(copyOf(*c));
    return out;
}

}  // namespace

std::optional<XmlElement> parseXml(std::string_view xml, std::string& error) {
    static_assert(TINYXML2_MAX_ELEMENT_DEPTH <= kXmlMaxDepth);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = doc.ErrorStr() ? doc.ErrorStr() : "?";
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        error = "no element";
        return std::nullopt;
    }
    return copyOf(*root);
}

}  // namespace eng
