#pragma once
#include <string>
#include <vector>

#include "Image.h"

namespace ag {

class Output;

// A single picture held back from its own file to be packed into a picture atlas.
struct AtlasPicture {
    std::string rel;    // its name under the resources root ("img_single/tishi.png")
    std::string group;  // pictures of one group are drawn together (the contact page)
    Image image;
};

// Whether a picture is packed into an atlas rather than written as a file of its own.
bool joinsAtlas(const std::string& rel, int width, int height);

// Packs the pictures into as few atlases as fit ("res/atlas<N>.png" + ".plist", frames named by
// the pictures' names, untrimmed, each framed by copies of its edge pixels so that filtering
// never pulls a neighbour in) and writes the index "res/atlases.plist" (picture -> atlas plist).
// Groups are kept on one page where they fit. The order of `pictures` does not matter.
void writeAtlases(Output& out, const std::vector<AtlasPicture>& pictures);

}  // namespace ag
