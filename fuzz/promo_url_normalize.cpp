// fuzz-deps: plexo_crosspromo
// Catalogue video links: normalising never crashes, and a success is always a
// canonical watch address of the main host whose id can be taken back out.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crosspromo/PromoVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string out;
    if (plexo::crosspromo::TryNormalizeYoutubeUrl(text, out)) {
        if (!out.starts_with("https://youtube.com/watch?v=")) std::abort();
        if (plexo::crosspromo::VideoIdOf(out) != out.substr(28)) std::abort();
    } else if (!out.empty()) {
        std::abort();
    }
    if (plexo::crosspromo::MD5Hash(text).size() != 32) std::abort();
    return 0;
}
