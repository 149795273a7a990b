/*
 * Maps JSON text onto records and back, checking values, defaults, error messages and the exact
 * output. The PLEXO_JSON_RECORD lines must come before the tests, as they give Flags, Swap and
 * Sample their mapping. TryFromJson reports failure and a reason that names the path to the bad
 * value, while FromJson just returns a record. In both, text that does not map yields a new
 * record, never a half-filled one, and the table of bad cases runs each text through both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SampleRecords.h"
#include "platform/json/JsonRecord.h"

namespace plexo::testing {
// Read and written as its number, not its name. The values have a gap, so 6 cannot be confused
// with a position in the list.
enum class Kind : std::int32_t { Scissors = 0, Freeze = 1, Shuffle = 6 };
struct Flags {
    std::vector<bool> on;
    Kind type = Kind::Scissors;
    std::vector<Kind> kinds;
    std::uint8_t small = 0;
};
}  // namespace plexo::testing

// The member names become the JSON keys, so renaming a field changes the format. These lists
// follow the order of the struct declarations, which the output test expects in the text.
PLEXO_JSON_RECORD(plexo::testing::Flags, on, type, kinds, small);
PLEXO_JSON_RECORD(plexo::testing::Swap, level, position);
PLEXO_JSON_RECORD(plexo::testing::Sample, difficult_level, lastTime, sound, loadingTime, ratio, name, scissorItem,
                  freezeItem, swaps, tags);

namespace plexo::testing {
namespace {

using plexo::json::FromJson;
using plexo::json::ToJson;
using plexo::json::TryFromJson;

// Compares through the JSON text because the records have no equality operator. This sees the
// whole of Sample, since each of its fields is mapped; a field left out of the mapping would go
// unnoticed here.
bool SameAsNew(const Sample& s) {
    return ToJson(s) == ToJson(Sample{});
}

TEST(JsonRecord, MapsEveryKindOfField) {
    Sample s;
    std::string error;
    ASSERT_TRUE(TryFromJson(R"({"difficult_level":3,"lastTime":-8585000000000000000,"sound":true,
        "loadingTime":2.5,"ratio":0.125,"name":"Vora","scissorItem":{"Numb":4,"isLock":true},
        "freezeItem":{"Numb":2,"isLock":false},"swaps":[{"level":12,"position":[1,2]},{"level":40}],
        "tags":["a","b"]})",
                            s, &error))
        << error;
    EXPECT_EQ(s.difficult_level, 3);
    EXPECT_EQ(s.lastTime, INT64_C(-8585000000000000000));
    EXPECT_TRUE(s.sound);
    EXPECT_FLOAT_EQ(s.loadingTime, 2.5f);
    EXPECT_DOUBLE_EQ(s.ratio, 0.125);
    EXPECT_EQ(s.name, "Vora");
    EXPECT_EQ(s.scissorItem.Numb, 4);
    EXPECT_TRUE(s.scissorItem.isLock);
    EXPECT_EQ(s.freezeItem.Numb, 2);
    EXPECT_FALSE(s.freezeItem.isLock);
    ASSERT_EQ(s.swaps.size(), 2u);
    EXPECT_EQ(s.swaps[0].level, 12);
    EXPECT_EQ(s.swaps[0].position, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(s.swaps[1].level, 40);
    EXPECT_TRUE(s.swaps[1].position.empty());
    EXPECT_EQ(s.tags, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonRecord, AbsentMembersKeepNewRecordValues) {
    // freezeItem is {0, locked} in a new record; a text without it keeps that,
    // and a nested object missing isLock keeps the new record's isLock too.
    Sample s = FromJson<Sample>(R"({"difficult_level":1})");
    EXPECT_EQ(s.difficult_level, 1);
    EXPECT_TRUE(s.freezeItem.isLock);
    EXPECT_EQ(s.scissorItem.Numb, 0);
    EXPECT_TRUE(s.swaps.empty());

    s = FromJson<Sample>(R"({"freezeItem":{"Numb":7}})");
    EXPECT_EQ(s.freezeItem.Numb, 7);
    EXPECT_TRUE(s.freezeItem.isLock);
}

// Keys must match exactly, case included. The misspelt 9 and 5 come before the proper 2 and 1 and
// leave no trace, and unknown members are skipped however deep they go.
TEST(JsonRecord, UnknownMembersAndCaseMismatchesAreIgnored) {
    Sample s = FromJson<Sample>(
        R"({"Difficult_Level":9,"extra":{"deep":[1,2,{"x":null}]},"difficult_level":2,"scissorItem":{"numb":5,"Numb":1}})");
    EXPECT_EQ(s.difficult_level, 2);
    EXPECT_EQ(s.scissorItem.Numb, 1);
}

TEST(JsonRecord, NullMeansAbsentForTextObjectsAndLists) {
    std::string error;
    Sample s;
    ASSERT_TRUE(TryFromJson(R"({"name":null,"freezeItem":null,"swaps":null,"difficult_level":4})", s, &error)) << error;
    EXPECT_EQ(s.name, "");
    // Null leaves the field as a new record has it, so isLock is true rather than false. Numbers
    // are stricter: the bad cases below include a null difficult_level.
    EXPECT_TRUE(s.freezeItem.isLock);
    EXPECT_EQ(s.difficult_level, 4);
}

struct BadCase {
    const char* text;
    const char* errorPart;  // a piece of the message that must appear
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Failures then show the JSON text itself.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.text;
}

class JsonRecordDoesNotMap : public ::testing::TestWithParam<BadCase> {};

TEST_P(JsonRecordDoesNotMap, YieldsTheNewRecordAndSaysWhy) {
    Sample s;
    s.difficult_level = 77;  // must be reset, not left behind
    s.tags = {"stale"};
    std::string error;
    EXPECT_FALSE(TryFromJson(GetParam().text, s, &error));
    EXPECT_TRUE(SameAsNew(s)) << ToJson(s);
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << "error was: " << error;
    // FromJson has no way to report the error, so the caller just gets a new record.
    EXPECT_TRUE(SameAsNew(FromJson<Sample>(GetParam().text)));
}

// The range cases sit one step past a limit: 2147483648 and -2147483649 for 32 bits,
// 9223372036854775808 for 64 bits. 1e300 fits a double but not the float field. Where a valid
// difficult_level comes before a bad sound, the 3 must not survive. Paths count from zero, so
// swaps[1].position[1] is the second entry of the second swap. Cases are named by index because
// GoogleTest allows only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRecordDoesNotMap,
    ::testing::Values(
        BadCase{"", "not JSON"}, BadCase{"{\"difficult_level\":3", "not JSON"},
        BadCase{"{\"difficult_level\":3} trailing", "not JSON"}, BadCase{"[1,2]", "expected an object, got array"},
        BadCase{"null", "expected an object, got null"}, BadCase{"42", "expected an object"},
        BadCase{R"({"difficult_level":3,"sound":1})", "sound: expected true or false, got integer"},
        BadCase{R"({"difficult_level":"3"})", "difficult_level: expected an integer, got string"},
        BadCase{R"({"difficult_level":2.5})", "difficult_level: expected an integer, got number"},
        BadCase{R"({"difficult_level":null})", "difficult_level: expected an integer, got null"},
        BadCase{R"({"difficult_level":2147483648})", "difficult_level: number out of range"},
        BadCase{R"({"difficult_level":-2147483649})", "difficult_level: number out of range"},
        BadCase{R"({"lastTime":9223372036854775808})", "lastTime: number out of range"},
        BadCase{R"({"loadingTime":1e300})", "loadingTime: number out of range"},
        BadCase{R"({"loadingTime":"2.0"})", "loadingTime: expected a number, got string"},
        BadCase{R"({"name":5})", "name: expected a string, got integer"},
        BadCase{R"({"scissorItem":[1]})", "scissorItem: expected an object, got array"},
        BadCase{R"({"scissorItem":{"isLock":"yes"}})", "scissorItem.isLock: expected true or false"},
        BadCase{R"({"swaps":{"level":1}})", "swaps: expected an array, got object"},
        BadCase{R"({"swaps":[{"level":1},{"position":[1,"x"]}]})", "swaps[1].position[1]: expected an integer"},
        BadCase{R"({"tags":["a",true]})", "tags[1]: expected a string, got boolean"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return "Case" + std::to_string(info.index); });

// What counts is the value, not the spelling: 30.0 and -1e3 are whole and accepted, while 2.5 is
// refused in the cases above.
TEST(JsonRecord, WholeNumbersWrittenWithAFractionFitIntegerFields) {
    Sample s;
    ASSERT_TRUE(TryFromJson(R"({"difficult_level":30.0,"lastTime":-1e3})", s));
    EXPECT_EQ(s.difficult_level, 30);
    EXPECT_EQ(s.lastTime, -1000);
}

TEST(JsonRecord, OutputKeepsDeclarationOrderAndKinds) {
    // freezeItem is left alone, so the expected text shows its new-record value, isLock true.
    // Whole floats keep their fraction, 2.0 and not 2.
    Sample s;
    s.difficult_level = 2;
    s.lastTime = INT64_C(-8585000000000000000);
    s.sound = true;
    s.loadingTime = 2.0f;
    s.ratio = 0.5;
    s.name = "a\"b";
    s.scissorItem = {3, true};
    s.swaps = {{5, {1, 2}}};
    s.tags = {"x"};
    EXPECT_EQ(ToJson(s),
              R"({"difficult_level":2,"lastTime":-8585000000000000000,"sound":true,"loadingTime":2.0,"ratio":0.5,)"
              R"("name":"a\"b","scissorItem":{"Numb":3,"isLock":true},"freezeItem":{"Numb":0,"isLock":true},)"
              R"("swaps":[{"level":5,"position":[1,2]}],"tags":["x"]})");
}

TEST(JsonRecord, FloatsAreWrittenAsTheirShortestText) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c : {Case{2.0f, "2.0"}, Case{0.1f, "0.1"}, Case{0.3f, "0.3"}, Case{1.5e-7f, "1.5e-07"},
                          Case{-3.25f, "-3.25"}, Case{0.0f, "0.0"}}) {
        Sample s;
        s.loadingTime = c.value;
        std::string text = ToJson(s);
        // The comma closes the match, so a longer spelling fails: 0.1f widened to double would
        // print as 0.10000000149011612. Reading the short text back must still give the very same
        // float.
        EXPECT_NE(text.find(std::string("\"loadingTime\":") + c.text + ","), std::string::npos) << text;
        EXPECT_EQ(FromJson<Sample>(text).loadingTime, c.value) << text;
    }
}

// The small field holds 0 to 255, so 255 passes while 256 and -1 are refused rather than wrapped.
// The list of bool gets its own check because std::vector<bool> hands out proxy objects instead of
// bool references.
TEST(JsonRecord, BoolListsEnumsAndSmallIntegers) {
    Flags f;
    std::string error;
    ASSERT_TRUE(TryFromJson(R"({"on":[true,false,true],"type":6,"kinds":[1,0],"small":255})", f, &error)) << error;
    EXPECT_EQ(f.on, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(f.type, Kind::Shuffle);
    EXPECT_EQ(f.kinds, (std::vector<Kind>{Kind::Freeze, Kind::Scissors}));
    EXPECT_EQ(f.small, 255);
    EXPECT_EQ(ToJson(f), R"({"on":[true,false,true],"type":6,"kinds":[1,0],"small":255})");
    EXPECT_FALSE(TryFromJson(R"({"small":256})", f, &error));
    EXPECT_EQ(error, "small: number out of range for the field");
    EXPECT_FALSE(TryFromJson(R"({"small":-1})", f, &error));
    EXPECT_FALSE(TryFromJson(R"({"on":[1]})", f, &error));
    EXPECT_EQ(error, "on[0]: expected true or false, got integer");
}

// JSON has no spelling for infinity or NaN. Writing zero loses that one value but lets the rest of
// the record load, as the 5 shows.
TEST(JsonRecord, NonFiniteNumbersAreSavedAsZeroSoTheRecordStaysReadable) {
    Sample s;
    s.loadingTime = std::numeric_limits<float>::infinity();
    s.ratio = std::numeric_limits<double>::quiet_NaN();
    s.difficult_level = 5;
    Sample back;
    ASSERT_TRUE(TryFromJson(ToJson(s), back));
    EXPECT_EQ(back.loadingTime, 0.0f);
    EXPECT_EQ(back.ratio, 0.0);
    EXPECT_EQ(back.difficult_level, 5);
}

TEST(JsonRecord, RoundTripKeepsEveryValue) {
    Sample s;
    s.difficult_level = -7;
    s.lastTime = std::numeric_limits<std::int64_t>::min();
    s.sound = true;
    s.loadingTime = 1.0f / 3.0f;
    s.ratio = 1.0 / 3.0;
    // Mixes multi-byte UTF-8 with control characters, which JSON allows inside a string only in
    // escaped form.
    s.name = "Chào bạn \n\t\x01";
    s.scissorItem = {std::numeric_limits<std::int32_t>::max(), true};
    s.freezeItem = {std::numeric_limits<std::int32_t>::min(), false};
    s.swaps = {{1, {}}, {2, {3, 4, 5}}};
    s.tags = {"", "long " + std::string(5000, 'z')};
    std::string text = ToJson(s);
    Sample back;
    std::string error;
    ASSERT_TRUE(TryFromJson(text, back, &error)) << error;
    // Equal texts alone would not reveal a loss made while writing, since both would share it; the
    // direct comparisons below catch that.
    EXPECT_EQ(ToJson(back), text);
    EXPECT_EQ(back.loadingTime, s.loadingTime);
    EXPECT_EQ(back.ratio, s.ratio);
    EXPECT_EQ(back.lastTime, s.lastTime);
    EXPECT_EQ(back.name, s.name);
}

TEST(JsonRecord, InvalidUtf8IsReplacedNotThrown) {
    Sample s;
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. What replaces them is left open; the
    // test only asks that the text after them survives and the output can be read again.
    s.name = "bad \xff\xfe end";
    std::string text = ToJson(s);
    Sample back;
    ASSERT_TRUE(TryFromJson(text, back));
    EXPECT_NE(back.name.find("end"), std::string::npos);
}

TEST(JsonRecord, DeepNestingIsRefusedWithoutCrashing) {
    // The brackets balance, so this is well-formed JSON and the error has to name the depth.
    // Reading it by plain recursion would take 100000 nested calls and could exhaust the stack.
    std::string deep = R"({"swaps":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::string error;
    Sample s;
    EXPECT_FALSE(TryFromJson(deep, s, &error));
    EXPECT_NE(error.find("nesting"), std::string::npos) << error;
    // Brackets inside strings are text, not nesting.
    std::string quoted = R"({"name":")" + std::string(100000, '[') + R"("})";
    ASSERT_TRUE(TryFromJson(quoted, s, &error)) << error;
    EXPECT_EQ(s.name.size(), 100000u);
}

}  // namespace
}  // namespace plexo::testing
