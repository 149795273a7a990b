/*
 * Checks which paths FindFonts picks, first from a folder the caller names and then from the
 * system's own fonts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/render/FontFiles.h"

namespace plexo::app {
namespace {

TEST(FontFiles, AFolderGivenFirstWins) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "plexo_fonts_first";
    std::filesystem::create_directories(dir);
    // One byte is enough because the lookup goes by file name here. Each stream is a temporary
    // that closes at the end of its statement, so both files are written before the search starts.
    for (const char* n : {"Comfortaa-Regular.ttf", "fontawesome-webfont.ttf"}) std::ofstream(dir / n) << "x";
    FontPaths p;
    std::string error;
    ASSERT_TRUE(FindFonts({dir.string()}, &p, &error)) << error;
    EXPECT_EQ(p.regular, (dir / "Comfortaa-Regular.ttf").string());
    EXPECT_EQ(p.bold, (dir / "Comfortaa-Regular.ttf").string());  // no bold there: regular stands in
    EXPECT_EQ(p.icons, (dir / "fontawesome-webfont.ttf").string());
    std::filesystem::remove_all(dir);
}

TEST(FontFiles, InstalledDebianFontsAreFound) {
    // The result depends on the machine, so a missing package skips the test instead of failing
    // it.
    if (!std::filesystem::exists("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf")) {
        GTEST_SKIP() << "fonts-comfortaa is not installed here";
    }
    FontPaths p;
    std::string error;
    ASSERT_TRUE(FindFonts({}, &p, &error)) << error;
    EXPECT_NE(p.bold.find("Comfortaa-Bold"), std::string::npos);
}

}  // namespace
}  // namespace plexo::app
