// Which names the More games pictures take, and what a name that cannot be
// shown draws (no GL needed: these never reach a decoder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ads/PromoPictures.h"

namespace plexo::app {
namespace {

// The extension alone does not decide: icon.png is refused without a directory, and an .mp4 path
// needs the video: prefix. The .JPG row shows that case does not matter.
TEST(PromoPictures, TakesPreviewsAndIconFilesOnly) {
    struct Case {
        const char* name;
        bool handled;
    } cases[] = {
        {"video:/tmp/a.mp4", true}, {"/cache/icon.png", true}, {"/cache/icon.JPG", true},
        {"/cache/icon.jpeg", true}, {"/cache/0a1b.icon", true}, {"icon.png", false},       {"popup_bg", false},
        {"/cache/clip.mp4", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PromoPictures::Handles(c.name), c.handled) << c.name;
    PromoPictures pictures;
    // A name that is not handled has no texture but is not marked failed either, which sets it
    // apart from a picture that could not be loaded.
    const UiPicture other = pictures.Picture("popup_bg");
    EXPECT_EQ(other.texture, 0u);
    EXPECT_FALSE(other.failed);
}

TEST(PromoPictures, MissingAndOversizedFilesAreThePlaceholder) {
    const auto dir = std::filesystem::temp_directory_path() / "plexo-promo-pictures-test";
    std::filesystem::create_directories(dir);
    const auto big = dir / "big.png";
    {
        // Writing one byte at offset kMaxIconBytes makes the file one byte over that size. The
        // enclosing block closes the stream, so the full size is on disk before Picture looks.
        std::ofstream f(big, std::ios::binary);
        f.seekp(std::streamoff(PromoPictures::kMaxIconBytes));
        f.put('\0');
    }
    const auto text = dir / "page.icon";
    std::ofstream(text) << "<html>not a picture</html>";
    PromoPictures pictures;
    for (const std::string& name :
         {(dir / "gone.png").string(), "video:" + (dir / "gone.mp4").string(), big.string(), text.string()}) {
        const UiPicture p = pictures.Picture(name);
        EXPECT_TRUE(p.failed) << name;
        EXPECT_EQ(p.texture, 0u) << name;
        // A failure has to persist: the second request must not come back as still pending.
        EXPECT_TRUE(pictures.Picture(name).failed) << name << " (asked again)";
    }
    pictures.Advance();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plexo::app
