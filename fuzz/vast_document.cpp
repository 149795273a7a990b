// fuzz-deps: plexo_sdk
// Ad responses come from any ad server a studio points the game at: parsing
// them and building the creative must never crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sdk/AdSource.h"
#include "platform/sdk/Vast.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    plexo::sdk::vast::Document doc;
    plexo::sdk::vast::ParseError error;
    if (!plexo::sdk::vast::Parse(text, doc, error)) return 0;
    std::vector<const plexo::sdk::vast::Ad*> wrappers;
    for (const auto& ad : doc.ads) {
        for (auto format : {plexo::sdk::AdFormat::Interstitial, plexo::sdk::AdFormat::Banner}) {
            plexo::sdk::AdSourceRequest request;
            request.format = format;
            request.bannerWidth = 1080;
            request.bannerHeight = 168;
            plexo::sdk::AdCreative creative;
            plexo::sdk::AdSourceResult result;
            plexo::sdk::CreativeFromVast(ad, wrappers, request, creative, result, nullptr, nullptr);
        }
        wrappers.push_back(&ad);
    }
    return 0;
}
