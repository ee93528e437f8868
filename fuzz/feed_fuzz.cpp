// The house-ad feed as a server might send it: parsed and read into the lists the game is given.
#include "FuzzSupport.h"
#include "engine/platform/Json.h"
#include "host/DesktopHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    rapidjson::Document feed;
    std::string problem;
    host::HouseAdList list;
    if (eng::parseJson(fuzz::text(data, size), feed, problem))
        host::readHouseAdFeed(feed, "https://feed.test/ads/feed.json", list);
    return 0;
}
