/*
 * Parses text into a loose JSON document, reads single values by key and maps parts of it onto
 * Item, whose mapping is defined in another source file. Failures must leave a defined result and
 * a reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "SampleRecords.h"
#include "platform/json/Document.h"
#include "platform/json/JsonRecord.h"

namespace plexo::testing {
namespace {

TEST(JsonDocument, ReadsLooseValuesByKey) {
    nlohmann::json doc;
    std::string error;
    ASSERT_TRUE(plexo::json::ParseDocument(R"({"general_config":"{\"a\":1}","flag":true,"n":3})", doc, &error))
        << error;
    EXPECT_EQ(doc.value("general_config", std::string()), "{\"a\":1}");
    EXPECT_TRUE(doc.value("flag", false));
    EXPECT_EQ(doc.value("missing", 9), 9);
}

TEST(JsonDocument, BadTextGivesNullAndAReason) {
    // Starts as a number so that the null below proves the failed parse overwrote it.
    nlohmann::json doc = 5;
    std::string error;
    EXPECT_FALSE(plexo::json::ParseDocument("{\"a\":", doc, &error));
    EXPECT_TRUE(doc.is_null());
    EXPECT_EQ(error.rfind("not JSON", 0), 0u) << error;
    // This text is also cut short, but the reason given must be the nesting depth.
    EXPECT_FALSE(plexo::json::ParseDocument(std::string(500, '{'), doc, &error));
    EXPECT_NE(error.find("nesting"), std::string::npos);
}

TEST(JsonDocument, SubDocumentMapsOntoARecordDeclaredElsewhere) {
    nlohmann::json doc;
    ASSERT_TRUE(plexo::json::ParseDocument(R"({"item":{"Numb":2,"isLock":true},"bad":{"Numb":"x"}})", doc));
    Item item;
    ASSERT_TRUE(plexo::json::TryFromDocument(doc["item"], item));
    EXPECT_EQ(item.Numb, 2);
    EXPECT_TRUE(item.isLock);
    std::string error;
    EXPECT_FALSE(plexo::json::TryFromDocument(doc["bad"], item, &error));
    // The earlier 2 is gone: a failed mapping resets the record instead of keeping old values.
    EXPECT_EQ(item.Numb, 0);
    EXPECT_EQ(error, "Numb: expected an integer, got string");
    // Through the light header's instantiation from sample_item.cpp.
    EXPECT_EQ(plexo::json::ToJson(Item{1, true}), R"({"Numb":1,"isLock":true})");
}

}  // namespace
}  // namespace plexo::testing
