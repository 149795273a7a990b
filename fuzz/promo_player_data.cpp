// fuzz-deps: plexo_crosspromo
// Watch pages and player data: finding the embedded data and extracting the
// streams never crashes, and every stream handed on ends with a rate-bypass key
// in its query; a chosen stream is an MP4 video stream.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crosspromo/PromoVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    namespace cp = plexo::crosspromo;
    (void)cp::PageRequiresLogin(text);
    const std::string embedded = cp::PlayerDataFromPage(text);
    if (!embedded.empty() && (embedded.front() != '{' || embedded.back() != '}')) std::abort();
    for (const std::string* player : {&text, &embedded}) {
        std::string why, key;
        auto streams = cp::ExtractDownloadUrls(*player, &why, &key);
        if (!streams) {
            if (why.empty()) std::abort();
            continue;
        }
        for (const auto& s : *streams)
            if (s.Uri.find("ratebypass") == std::string::npos) std::abort();
        if (auto infos = cp::GetVideoInfos(*streams)) {
            if (auto best = cp::ChooseStream(*infos); best && (best->Type != cp::VideoType::Mp4 || best->Resolution <= 0))
                std::abort();
        }
    }
    return 0;
}
