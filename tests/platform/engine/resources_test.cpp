#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "platform/engine/Resources.h"

namespace fs = std::filesystem;

namespace plexo::engine::test {
struct Pair {
    int a = 0, b = 0;
};
// Found by argument-dependent lookup.
bool ParseAsset(std::string_view text, Pair& out, std::string& error) {
    if (std::sscanf(std::string(text).c_str(), "%d %d", &out.a, &out.b) != 2) {
        error = "expected two integers";
        return false;
    }
    return true;
}
struct Word {
    std::string text;
};

namespace {

class ResourcesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = fs::temp_directory_path() / ("plexo_res_" + std::to_string(::getpid()));
        fs::create_directories(root / "GameData");
        Write("GameData/Pair.json", "3 4");
        Write("GameData/Bad.txt", "three four");
        Write("Plain", "hello");
        Resources::SetRoot(root.string());
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    fs::path root;
};

TEST_F(ResourcesTest, SamePathGivesTheSameObjectForTheRun) {
    auto p1 = Resources::Load<Pair>("GameData/Pair");
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->a, 3);
    p1->a = 99;  // a change to a loaded record stays for the run
    auto p2 = Resources::Load<Pair>("GameData/Pair");
    EXPECT_EQ(p1.get(), p2.get());
    EXPECT_EQ(p2->a, 99);
    Resources::Reset();
    EXPECT_EQ(Resources::Load<Pair>("GameData/Pair")->a, 3);
}

TEST_F(ResourcesTest, TextTriesTheExtensionsInOrder) {
    ASSERT_TRUE(Resources::LoadText("Plain"));
    EXPECT_EQ(*Resources::LoadText("Plain"), "hello");
    EXPECT_EQ(*Resources::LoadText("GameData/Pair"), "3 4");
    EXPECT_EQ(*Resources::LoadText("GameData/Bad"), "three four");
    EXPECT_EQ(Resources::LoadText("GameData/None"), nullptr);
}

TEST_F(ResourcesTest, MissingMalformedOrUnparsableGiveNullAndOneClearLine) {
    EXPECT_EQ(Resources::Load<Pair>("Levels/Level 1"), nullptr);
    EXPECT_EQ(Resources::Load<Pair>("Levels/Level 1"), nullptr);
    size_t missing = 0;
    for (auto& l : Log::Lines())
        if (l.level == LogLevel::Error && l.text.find("Levels/Level 1") != std::string::npos) ++missing;
    EXPECT_EQ(missing, 1u);
    EXPECT_EQ(Resources::Load<Pair>("GameData/Bad"), nullptr);
    EXPECT_TRUE(LogHas("expected two integers"));
    EXPECT_EQ(Resources::Load<Word>("Plain"), nullptr);  // no parser known
    EXPECT_TRUE(LogHas("no parser"));
    EXPECT_EQ(Resources::LoadText("../etc/passwd"), nullptr);
    EXPECT_EQ(Resources::LoadText("/etc/passwd"), nullptr);
}

TEST_F(ResourcesTest, RegisteredParserServesTypesWithoutAHook) {
    Resources::RegisterParser<Word>([](std::string_view t, Word& w, std::string&) {
        w.text = std::string(t);
        return true;
    });
    auto w = Resources::Load<Word>("Plain");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text, "hello");
    // The same path as another type is another object.
    EXPECT_EQ(Resources::Load<Pair>("Plain"), nullptr);
}

}  // namespace
}  // namespace plexo::engine::test
