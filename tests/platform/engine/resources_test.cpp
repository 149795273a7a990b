/*
 * Loads assets and text from a temporary folder and checks caching, extension lookup, parsing and
 * the refusal of unsuitable files. Resources turns a path without extension into a file under its
 * root, reads it under a size cap and hands the text to the parser for the requested type.
 * Failures come back as null with an error line in the log, which the tests read. ReadRegularFile,
 * the layer below, is also tested directly with a small cap.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/Resources.h"

namespace fs = std::filesystem;

namespace plexo::engine::test {
struct Pair {
    int a = 0, b = 0;
};
// Found by argument-dependent lookup.
bool ParseAsset(std::string_view text, Pair& out, std::string& error) {
    // Copied into a string first because sscanf needs a terminating zero, which a string_view does
    // not promise.
    if (std::sscanf(std::string(text).c_str(), "%d %d", &out.a, &out.b) != 2) {
        error = "expected two integers";
        return false;
    }
    return true;
}
// Has no ParseAsset, so loading it fails until a parser is registered for it.
struct Word {
    std::string text;
};

namespace {

class ResourcesTest : public EngineTest {
protected:
    // Makes a fresh set of files for each test: one .json, one .txt that Pair cannot parse and one
    // without extension. The process id keeps parallel runs apart.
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
    // The stream is a temporary, so the file is written and closed when the statement ends. The
    // folder must exist already.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    fs::path root;
};

TEST_F(ResourcesTest, SamePathGivesTheSameObjectForTheRun) {
    auto p1 = Resources::Load<Pair>("GameData/Pair");
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->a, 3);
    p1->a = 99;  // a change to a loaded record stays for the run
    auto p2 = Resources::Load<Pair>("GameData/Pair");
    // The same pointer, not an equal copy, which is why the 99 is seen through p2. Reset drops the
    // remembered object, and the next load reads 3 from the file again.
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
    // Asked for twice on purpose: the failure is remembered, so the log gets one line and not one
    // per call.
    EXPECT_EQ(Resources::Load<Pair>("Levels/Level 1"), nullptr);
    size_t missing = 0;
    for (auto& l : Log::Lines())
        if (l.level == LogLevel::Error && l.text.find("Levels/Level 1") != std::string::npos) ++missing;
    EXPECT_EQ(missing, 1u);
    EXPECT_EQ(Resources::Load<Pair>("GameData/Bad"), nullptr);
    EXPECT_TRUE(LogHas("expected two integers"));
    EXPECT_EQ(Resources::Load<Word>("Plain"), nullptr);  // no parser known
    EXPECT_TRUE(LogHas("no parser"));
    // Paths that climb out of the root or start at the file system's root give null.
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

// Paths that are not plain files must never be read: a symlink to
// /dev/urandom once ate 23.6 GB, a FIFO hung the game.
TEST_F(ResourcesTest, OnlyRegularFilesUpToTheCapAreRead) {
    using Status = FileReadResult::Status;
    // Permission bits 0600 let the owner read, so the refusal must come from the file's type.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "zero");
    fs::create_symlink("/dev/urandom", root / "urandom");
    fs::create_symlink(root / "Plain", root / "link");
    fs::create_directories(root / "folder");
    {
        // Creates the file empty, because resize_file needs one that exists.
        std::ofstream(root / "sparse");
        fs::resize_file(root / "sparse", 64ull << 30);  // 64 GiB, no blocks
    }
    // A file of exactly the cap is accepted and one byte more is not.
    Write("exact", std::string(100, 'x'));
    Write("over", std::string(101, 'x'));
    struct Case {
        const char* name;
        Status status;
        const char* error;  // part of the line
    } cases[] = {
        {"Plain", Status::Ok, ""},
        {"link", Status::Ok, ""},  // a link to a regular file is that file
        {"exact", Status::Ok, ""},
        {"missing", Status::NotFound, "does not exist"},
        {"fifo", Status::NotRegular, "is a FIFO, not a regular file; not read"},
        {"zero", Status::NotRegular, "is a character device, not a regular file"},
        {"urandom", Status::NotRegular, "is a character device"},
        {"folder", Status::NotRegular, "is a folder"},
        {"sparse", Status::TooLarge, "is 64 GiB, more than the 100 bytes such a file may have; not read"},
        {"over", Status::TooLarge, "is 101 bytes, more than the 100 bytes"},
    };
    for (const auto& c : cases) {
        FileReadResult r = ReadRegularFile((root / c.name).string(), 100);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.error;
        // Rows that expect Ok carry an empty text, which find matches at once, so this check only
        // bites for refusals.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        if (c.status != Status::Ok) {
            // A refused file must not hand back part of its content.
            EXPECT_TRUE(r.text.empty()) << c.name;
            EXPECT_NE(r.error.find(c.name), std::string::npos) << "the line names the file: " << r.error;
        }
    }
    EXPECT_EQ(ReadRegularFile((root / "link").string(), 100).text, "hello");
    EXPECT_EQ(ReadRegularFile((root / "exact").string(), 100).text.size(), 100u);
}

TEST_F(ResourcesTest, AnAssetThatIsNotAFileOrTooLargeIsRefusedWithOneLine) {
    ASSERT_EQ(::mkfifo((root / "GameData" / "ItemData.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/urandom", root / "GameData" / "PopupData.json");
    {
        std::ofstream(root / "VeyCheckData.json");
        // One byte over the limit, the smallest size that must be refused.
        fs::resize_file(root / "VeyCheckData.json", Resources::kMaxAssetBytes + 1);
    }
    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"GameData/ItemData", "is a FIFO, not a regular file"},
        {"GameData/PopupData", "is a character device, not a regular file"},
        {"VeyCheckData", "more than the 4 MiB such a file may have"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the count below belongs to this path alone.
        Log::ClearLines();
        EXPECT_EQ(Resources::Load<Pair>(c.path), nullptr) << c.path;
        std::vector<std::string> errors;
        for (auto& l : Log::Lines())
            if (l.level == LogLevel::Error) errors.push_back(l.text);
        ASSERT_EQ(errors.size(), 1u) << c.path;
        EXPECT_NE(errors[0].find(std::string("Resources: asset \"") + c.path + "\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // Comes after the errors were collected, so anything it logs does not disturb the count of
        // one.
        EXPECT_EQ(Resources::LoadText(c.path), nullptr);
    }
}

}  // namespace
}  // namespace plexo::engine::test
