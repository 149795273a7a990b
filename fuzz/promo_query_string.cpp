// fuzz-deps: plexo_crosspromo
// Query strings from the video service's replies and cipher entries: the
// parser never crashes, and whatever it keeps holds no '&' in a key or value
// of a plain (non-address) text, and no key twice.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crosspromo/PromoVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto q = plexo::crosspromo::ParseQueryString(text);
    if (q) {
        for (const auto& [key, value] : *q) {
            if (key.find('&') != std::string::npos || value.find('&') != std::string::npos) std::abort();
            if (key.find('=') != std::string::npos) std::abort();
        }
    }
    const std::string once = plexo::crosspromo::PercentDecode(text);
    if (once.size() > text.size()) std::abort();
    if (plexo::crosspromo::PercentDecode(plexo::crosspromo::PercentEncode(text)) != text) std::abort();
    (void)plexo::crosspromo::PlayerDataFromInfo(text);
    return 0;
}
