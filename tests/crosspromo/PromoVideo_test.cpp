// Link normalisation, query parsing and stream extraction over text we write
// ourselves: the shapes the video service uses, and hostile variants of them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "crosspromo/PromoVideo.h"

namespace plexo::crosspromo {
namespace {

// The key may come as a path segment after the short host, embed or v, as a query value, or after
// '#'. Surrounding blanks and other query values are dropped, so all eight forms meet in one
// address.
TEST(TryNormalizeYoutubeUrl, EveryFormOfOneVideoGivesOneWatchAddressButItsOwnCacheName) {
    const std::string canonical = "https://youtube.com/watch?v=AbC-12_x";
    const char* forms[] = {
        "https://youtu.be/AbC-12_x",
        "https://www.youtube.com/embed/AbC-12_x",
        "https://youtube.com/embed/AbC-12_x",
        "http://www.youtube.com/v/AbC-12_x?version=3&hl=en",
        "https://www.youtube.com/watch#v=AbC-12_x",
        "https://www.youtube.com/watch?v=AbC-12_x",
        "https://youtube.com/watch?feature=share&v=AbC-12_x",
        "  \thttps://m.youtube.com/watch?v=AbC-12_x \n",
    };
    std::set<std::string> names;
    for (const char* form : forms) {
        std::string out;
        EXPECT_TRUE(TryNormalizeYoutubeUrl(form, out)) << form;
        EXPECT_EQ(out, canonical) << form;
        // The hash is taken over the link as given, blanks included. Hashing the normalised
        // address instead would collapse the set to one name.
        names.insert(MD5Hash(form));
    }
    EXPECT_EQ(names.size(), std::size(forms));
}

TEST(TryNormalizeYoutubeUrl, AddressesWithoutAVideoKeyAreNotServicePages) {
    const char* others[] = {
        "https://cdn.example.com/promo/clip.mp4",
        "youtu.be/AbC",  // no scheme: the query is not where a web address keeps it
        "https://www.youtube.com/",
        "https://youtube.com/watch?v=a&v=b",  // a repeated key makes the text unusable
        "",
        "   ",
    };
    for (const char* url : others) {
        // The stale value proves that a failed call empties the output rather than leaving the
        // caller an earlier address.
        std::string out = "stale";
        EXPECT_FALSE(TryNormalizeYoutubeUrl(url, out)) << url;
        EXPECT_EQ(out, "");
    }
    std::string out;
    // The prefix adds 17 bytes to kMaxUrlBytes, so a link of otherwise valid shape is refused for
    // its length alone.
    EXPECT_FALSE(TryNormalizeYoutubeUrl("https://youtu.be/" + std::string(kMaxUrlBytes, 'x'), out));
}

TEST(TryNormalizeYoutubeUrl, FollowsTheConfiguredHosts) {
    VideoHosts h;
    h.mainHost = "video.test";
    h.shortHost = "vid.test";
    std::string out;
    ASSERT_TRUE(TryNormalizeYoutubeUrl("https://vid.test/ID1", out, h));
    EXPECT_EQ(out, "https://video.test/watch?v=ID1");
    ASSERT_TRUE(TryNormalizeYoutubeUrl("https://www.video.test/embed/ID1", out, h));
    EXPECT_EQ(out, "https://video.test/watch?v=ID1");
    EXPECT_EQ(VideoIdOf(out, h), "ID1");
    EXPECT_EQ(VideoIdOf("https://other.test/watch?v=ID1", h), "");
}

// The text is cut at '&' and each piece at its first '=' alone, so b=x=y=z gives b the value
// x=y=z. A piece without '=' becomes a key with an empty value, which is also why empty text
// yields one empty pair instead of none. In a web address a second '?' stays part of the value.
TEST(ParseQueryString, SplitsLikeTheServiceWritesIt) {
    struct Case {
        const char* text;
        QueryMap expected;
    };
    const Case cases[] = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"https://h.test/p?x=1&y=2", {{"x", "1"}, {"y", "2"}}},
        {"https://h.test/p?u=http://o.test/?k=v", {{"u", "http://o.test/?k=v"}}},
        {"b=x=y=z", {{"b", "x=y=z"}}},
        {"key&empty=", {{"key", ""}, {"empty", ""}}},
        {"a=%41%2B+", {{"a", "%41%2B+"}}},  // nothing is decoded
        {"http://h.test/no-query", {{"http://h.test/no-query", ""}}},
        {"?a=1", {{"?a", "1"}}},  // only a web address loses what precedes '?'
        {"", {{"", ""}}},
    };
    for (const Case& c : cases) {
        auto got = ParseQueryString(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
    }
}

// A missing value does not make a key distinct: a=1&a fails just like a=1&a=3. The parser gives no
// result at all instead of picking the first or last value.
TEST(ParseQueryString, ARepeatedKeyOrAnOversizedTextIsUnusable) {
    EXPECT_FALSE(ParseQueryString("a=1&b=2&a=3"));
    EXPECT_FALSE(ParseQueryString("a&&b&&c"));  // the empty key twice
    EXPECT_FALSE(ParseQueryString("a=1&a"));
    EXPECT_FALSE(ParseQueryString(std::string(kMaxQueryBytes + 1, 'a')));
}

// One pass turns %253D into %3D and a second turns that into '=', so the number of passes matters.
// A '%' without two hex digits after it stays as it is, and '+' is not read as a space.
TEST(PercentCoding, DecodesOnceAndKeepsBrokenSequences) {
    EXPECT_EQ(PercentDecode("a%3Db%26c%253D"), "a=b&c%3D");
    EXPECT_EQ(PercentDecode(PercentDecode("c%253D")), "c=");
    EXPECT_EQ(PercentDecode("100%"), "100%");
    EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
    EXPECT_EQ(PercentDecode("a+b"), "a+b");
    EXPECT_EQ(PercentEncode("Ab-_.~ /#&?"), "Ab-_.~%20%2F%23%26%3F");
}

TEST(MD5Hash, IsThirtyTwoLowerCaseDigits) {
    EXPECT_EQ(MD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5Hash("https://youtu.be/x"), MD5Hash("https://youtu.be/x"));
    EXPECT_EQ(MD5Hash("Đ").size(), 32u);
}

TEST(PlayerData, LoginMarkerAndEmbeddedPlayerResponse) {
    // The marker is matched with either kind of quote and with blanks around the colon, but the
    // word must be the value of status; under reason it does not count.
    EXPECT_TRUE(PageRequiresLogin(R"({"playabilityStatus":{"status":"LOGIN_REQUIRED"}})"));
    EXPECT_TRUE(PageRequiresLogin("{'status' :  'LOGIN_REQUIRED'}"));
    EXPECT_FALSE(PageRequiresLogin(R"({"status":"OK","reason":"LOGIN_REQUIRED"})"));

    // The match ends at the first '}' followed by optional blanks and ';', so the inner brace
    // after 1 does not end it and the second object stays out.
    const std::string page = "<script>var ytInitialPlayerResponse = {\"a\":{\"b\":1}} ;var x = {\"c\":2};</script>";
    EXPECT_EQ(PlayerDataFromPage(page), "{\"a\":{\"b\":1}}");
    // The pattern does not cross a line end.
    EXPECT_EQ(PlayerDataFromPage("ytInitialPlayerResponse = {\"a\":\n1};"), "");
    EXPECT_EQ(PlayerDataFromPage("<html>nothing here</html>"), "");

    // The field is percent-decoded after the body is split into fields. A body without
    // player_response and one that repeats it both give no value.
    auto info = PlayerDataFromInfo("status=ok&player_response=%7B%22x%22%3A1%7D&c=WEB");
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, "{\"x\":1}");
    EXPECT_FALSE(PlayerDataFromInfo("status=fail&reason=gone"));
    EXPECT_FALSE(PlayerDataFromInfo("player_response=1&player_response=2"));
}

TEST(PlayerData, HostilePagesEndQuietly) {
    // Over the size cap: refused before the pattern runs.
    std::string huge = "ytInitialPlayerResponse = {" + std::string(10u << 20, 'a') + "};";
    EXPECT_EQ(PlayerDataFromPage(huge), "");
    EXPECT_FALSE(PageRequiresLogin(huge));
    // Under the cap, a start that never finds its end: linear in the page.
    std::string open = "ytInitialPlayerResponse = {" + std::string(kMaxPageBytes - 64, '}');
    // The 27-byte start plus the braces stays 37 bytes below the cap, and each '}' is a possible
    // end that no ';' confirms.
    EXPECT_EQ(PlayerDataFromPage(open), "");
    // Two hundred thousand nested arrays have to come back as an ordinary failure with a reason,
    // not use up the stack.
    std::string deep = std::string(200000, '[') + std::string(200000, ']');
    std::string why;
    EXPECT_FALSE(ExtractDownloadUrls(deep, &why));
    EXPECT_FALSE(why.empty());
}

// Both arguments are pasted in as raw JSON, so a caller can pass an object or a broken entry where
// a list of streams belongs.
std::string Formats(const std::string& formats, const std::string& adaptive = "[]") {
    return R"({"streamingData":{"formats":)" + formats + R"(,"adaptiveFormats":)" + adaptive + "}}";
}

TEST(ExtractDownloadUrls, DirectStreamsGetRateBypassAndTheSmallestMp4VideoWins) {
    auto streams = ExtractDownloadUrls(Formats(R"([{"itag":18,"url":"https://cdn.test/v?itag=18&k=1"}])",
                                               R"([{"url":"https://cdn.test/v?itag=160"},
                                                   {"url":"https://cdn.test/v?itag=140&ratebypass=no"}])"));
    ASSERT_TRUE(streams);
    ASSERT_EQ(streams->size(), 3u);
    EXPECT_EQ((*streams)[0], (ExtractionInfo{"https://cdn.test/v?itag=18&k=1&ratebypass=yes", false}));
    EXPECT_EQ((*streams)[2].Uri, "https://cdn.test/v?itag=140&ratebypass=no");  // already there: kept as is
    // The format code is read from the itag in each address; the adaptive entries have no itag
    // member at all.
    auto infos = GetVideoInfos(*streams);
    ASSERT_TRUE(infos);
    EXPECT_EQ((*infos)[0].Resolution, 360);
    EXPECT_EQ((*infos)[2].Type, VideoType::Mp4);
    EXPECT_EQ((*infos)[2].Resolution, 0);
    // Itag 140 has resolution 0 because it carries no picture. Were it a candidate it would beat
    // 160, so streams without a picture have to be left out before the smallest is taken.
    auto chosen = ChooseStream(*infos);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->FormatCode, 160);
    EXPECT_EQ(chosen->DownloadUrl, "https://cdn.test/v?itag=160&ratebypass=yes");
}

// A signed entry is itself a query string: url holds the address, s or signature the signature,
// and sp the name it is appended under, which is signatures when sp is absent. Only s sets
// RequiresDecryption. The second case's address is encoded twice, yet ends up in the same form as
// those encoded once.
TEST(ExtractDownloadUrls, SignedStreamsKeepTheirSignatureKeyAndFlag) {
    struct Case {
        const char* member;
        const char* cipher;
        const char* uri;
        bool flag;
        const char* key;
    };
    const Case cases[] = {
        {"signatureCipher", "s=SIG1&sp=sig&url=https%3A%2F%2Fcdn.test%2Fv%3Fitag%3D18", "https://cdn.test/v?itag=18&sig=SIG1",
         true, "sig"},
        {"cipher", "s=SIG2&url=https%253A%252F%252Fcdn.test%252Fv%253Fitag%253D22", "https://cdn.test/v?itag=22&signatures=SIG2",
         true, "signatures"},
        {"cipher", "signature=PLAIN&sp=sig&fallback_host=alt.test&url=https%3A%2F%2Fcdn.test%2Fv%3Fitag%3D18",
         "https://cdn.test/v?itag=18&sig=PLAIN&fallback_host=alt.test", false, "sig"},
        {"cipher", "sp=sig&url=https%3A%2F%2Fcdn.test%2Fv%3Fitag%3D18%26ratebypass%3Dyes", "https://cdn.test/v?itag=18&ratebypass=yes",
         false, "sig"},
    };
    for (const Case& c : cases) {
        std::string player = Formats(std::string(R"([{")") + c.member + R"(":")" + c.cipher + R"("}])");
        std::string key;
        auto streams = ExtractDownloadUrls(player, nullptr, &key);
        ASSERT_TRUE(streams) << c.cipher;
        ASSERT_EQ(streams->size(), 1u);
        std::string expected = c.uri;
        // The fourth address already carries ratebypass and must not receive a second copy.
        if (expected.find("ratebypass") == std::string::npos) expected += "&ratebypass=yes";
        EXPECT_EQ((*streams)[0].Uri, expected);
        EXPECT_EQ((*streams)[0].RequiresDecryption, c.flag);
        EXPECT_EQ(key, c.key);
    }
}

TEST(ExtractDownloadUrls, UnusablePlayerDataEndsTheResolution) {
    // The reason text is part of the contract: each of these failures fills it, whether the JSON
    // is broken, a list is empty or an address repeats a key.
    const std::string bad[] = {
        "",
        "not json",
        "[1,2]",
        R"({"videoDetails":{}})",
        R"({"streamingData":{"formats":[]}})",
        R"({"streamingData":{"formats":{}}})",
        Formats(R"([{"itag":18}])"),                                // no address
        Formats(R"([{"url":7}])"),                                  // not text
        Formats(R"([{"cipher":"s=1&url=x"}])", R"([{"url":"y"}])"),  // the cipher list needs every entry
        Formats(R"([{"cipher":"s=1&s=2&url=x"}])"),
        Formats(R"([{"cipher":"s=1"}])"),
        Formats(R"([{"url":"https://c.test/v?a=1&a=2"}])"),
    };
    for (const std::string& text : bad) {
        std::string why;
        EXPECT_FALSE(ExtractDownloadUrls(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(GetVideoInfos, ANonNumericItagEndsAndNoMp4VideoMeansNoChoice) {
    EXPECT_FALSE(GetVideoInfos({{"https://c.test/v?itag=abc", false}}));
    EXPECT_FALSE(GetVideoInfos({{"https://c.test/v?x=1", false}}));
    EXPECT_FALSE(GetVideoInfos({{"https://c.test/v", false}}));
    // The value is all digits but exceeds a 32-bit int, so it must be refused and not wrapped.
    EXPECT_FALSE(GetVideoInfos({{"https://c.test/v?itag=99999999999", false}}));
    // An unknown code such as 777 stays in the list as Unknown instead of ending the call. None of
    // the three can be chosen: 140 has no picture, 43 is not MP4 and 777 has no known type.
    auto infos = GetVideoInfos({{"https://c.test/v?itag=140", false},
                                {"https://c.test/v?itag=43", false},
                                {"https://c.test/v?itag=777", false}});
    ASSERT_TRUE(infos);
    EXPECT_EQ((*infos)[2].Type, VideoType::Unknown);
    EXPECT_FALSE(ChooseStream(*infos));
    // Every MP4 video row of the table is a candidate; 151 (72 lines) is the smallest.
    infos = GetVideoInfos({{"https://c.test/v?itag=18", false}, {"https://c.test/v?itag=151", false},
                           {"https://c.test/v?itag=85", false}});
    ASSERT_TRUE(infos);
    EXPECT_EQ(ChooseStream(*infos)->FormatCode, 151);
}

}  // namespace
}  // namespace plexo::crosspromo
