#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// An XML element as the plist reader walks it: its name, the text that comes first inside it, the
// line it starts on (0 where the reader does not tell) and its child elements in order.
struct XmlElement {
    std::string name;
    std::string text;
    int line = 0;
    std::vector<XmlElement> children;
};

// Documents nested deeper are refused (the readers that walk an element go no deeper).
inline constexpr int kXmlMaxDepth = 100;

// The root element of `xml`, or nullopt with the reason in `error`. tinyxml2 on the desktop
// (posix/), the browser's own XML parser in the page (web/).
std::optional<XmlElement> parseXml(std::string_view xml, std::string& error);

}  // namespace eng
