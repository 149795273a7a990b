/*
 * Checks how the event token asset is read from JSON text. A good document fills a list of entries
 * and a lookup table by event; a bad entry is dropped with a reason and the rest stay, while a
 * document of the wrong shape fails as a whole and leaves both empty. The tests parse a text, then
 * compare the list, the table and the reported reasons.
 */
#include "analytics/AdjustEventTokenDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plexo {
namespace {

struct Loaded {
    AdjustEventTokenDB db;
    std::vector<std::string> skipped;
};

// For texts that must map: a failed parse is reported with its error, but the test goes on. EXPECT
// is needed because ASSERT cannot be used in a function that returns a value.
Loaded Load(const std::string& text) {
    Loaded l;
    std::string error;
    EXPECT_TRUE(AdjustEventTokenDB::TryFromJsonText(text, l.db, &error, &l.skipped)) << error;
    return l;
}

TEST(AdjustEventTokenDBAsset, NamesOrNumbersMapInOrderAndTheFirstOfANameWins) {
    // Number 6 and the name "Rating" mean the same event, so it appears twice here. 16.0 passes as
    // an integer, members may come in either order, and the unknown "extra" is ignored.
    auto l = Load(R"({"EventTokens":[{"eventName":"Tuto_Completed","token":"tuto"},{"eventName":6,"token":"rate"},)"
                  R"({"eventName":"Rating","token":"later"},{"eventName":16.0,"token":"again"},)"
                  R"({"eventName":"Banner_5"},{"token":"x","eventName":"Inter_10","extra":[1,2]}]})");
    EXPECT_TRUE(l.skipped.empty());
    ASSERT_EQ(l.db.EventTokens.size(), 6u);
    EXPECT_EQ(l.db.EventTokens[1].eventName, EventName::Rating);
    EXPECT_EQ(l.db.EventTokens[2].token, "later");  // the list keeps every entry ...
    EXPECT_EQ(l.db.GetToken(EventName::Rating), "rate");  // ... the table the first
    EXPECT_EQ(l.db.GetToken("Tuto_Completed"), "tuto");
    EXPECT_EQ(l.db.GetToken("Banner_5"), "");  // no token member: the empty token
    // GetToken gives an empty text both for an empty token and for an unmapped event; the table's
    // count tells them apart.
    EXPECT_EQ(l.db.EventTokenDict.count(EventName::Banner_5), 1u);
    EXPECT_EQ(l.db.GetToken(EventName::Inter_10), "x");
}

TEST(AdjustEventTokenDBAsset, MalformedEntriesAreSkippedAndTheRestKept) {
    struct Case {
        const char* entry;
        const char* reason;  // part of the skip line
    };
    // Indexes in the reasons start at zero, so the bad entry in second place is EventTokens[1].
    // Names are case-sensitive, unlike ad network names, and a null event name is reported as
    // missing.
    const Case cases[] = {
        {R"({"eventName":"rating","token":"t"})", "EventTokens[1]: eventName: no event is named \"rating\""},
        {R"({"eventName":"","token":"t"})", "no event is named \"\""},
        {R"({"eventName":7,"token":"t"})", "eventName: no event has the number 7"},  // reserved
        {R"({"eventName":31,"token":"t"})", "no event has the number 31"},
        {R"({"eventName":-1,"token":"t"})", "no event has the number -1"},
        {R"({"eventName":6.5,"token":"t"})", "eventName: expected an integer, got number"},
        {R"({"eventName":"Rating","token":5})", "token: expected a string, got integer"},
        {R"({"eventName":true,"token":"t"})", "eventName: expected a string, got boolean"},
        {R"({"token":"t"})", "eventName: missing"},
        {R"({"eventName":null,"token":"t"})", "eventName: missing"},
        {R"("Rating|t")", "EventTokens[1]: expected an object, got string"},
        {R"(null)", "expected an object, got null"},
    };
    for (const auto& c : cases) {
        // The bad entry stands between two good ones, which shows that reading continues after it.
        auto l = Load(std::string(R"({"EventTokens":[{"eventName":"Banner_5","token":"b"},)") + c.entry +
                      R"(,{"eventName":"Rating","token":"r"}]})");
        ASSERT_EQ(l.skipped.size(), 1u) << c.entry;
        EXPECT_NE(l.skipped[0].find(c.reason), std::string::npos) << c.entry << " -> " << l.skipped[0];
        ASSERT_EQ(l.db.EventTokens.size(), 2u) << c.entry;
        EXPECT_EQ(l.db.GetToken(EventName::Banner_5), "b") << c.entry;
        EXPECT_EQ(l.db.GetToken(EventName::Rating), "r") << c.entry;  // a skipped Rating does not shadow it
    }
}

TEST(AdjustEventTokenDBAsset, ADocumentThatDoesNotMapGivesAnEmptyTableAndItsReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "not JSON"},
        {R"({"EventTokens":[)", "not JSON"},
        {R"([{"eventName":"Rating","token":"t"}])", "expected an object, got array"},
        {R"("EventTokens")", "expected an object, got string"},
        {R"({"EventTokens":"Rating|t"})", "EventTokens: expected an array, got string"},
        {R"({"EventTokens":{"eventName":"Rating","token":"t"}})", "EventTokens: expected an array, got object"},
    };
    for (const auto& c : cases) {
        AdjustEventTokenDB db;
        // Starts from a filled list and table, so a failed load that left old tokens behind would
        // be caught.
        db.EventTokens = {{EventName::Rating, "old"}};
        db.OnLoaded();
        std::string error;
        EXPECT_FALSE(AdjustEventTokenDB::TryFromJsonText(c.text, db, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
        EXPECT_TRUE(db.EventTokens.empty()) << c.text;
        EXPECT_EQ(db.GetToken(EventName::Rating), "") << c.text;
    }
}

TEST(AdjustEventTokenDBAsset, NoListIsAnEmptyTable) {
    // A null list counts as absent and still maps, whereas a string or an object in its place
    // fails the document.
    for (const char* text : {"{}", R"({"EventTokens":null})", R"({"EventTokens":[]})", R"({"other":1})"}) {
        auto l = Load(text);
        EXPECT_TRUE(l.db.EventTokens.empty()) << text;
        EXPECT_TRUE(l.db.EventTokenDict.empty()) << text;
    }
}

}  // namespace
}  // namespace plexo
