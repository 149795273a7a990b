/*
 * Turns outside text into JSON documents and back, and supplies the checked per-value reads and
 * writes that the templates in JsonRecord.h are built on. Parsing measures nesting first, then
 * lets nlohmann/json parse and turns its exceptions into a false result with a reason. Each read
 * helper accepts one kind of value, stores it only when it fits, and otherwise describes the
 * problem in a ReadError. The prefix helpers then add the location to that error, step by step, as
 * the failure returns through the enclosing records and lists.
 */
#include "platform/json/Document.h"
#include "platform/json/JsonRecord.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace plexo::json {

namespace {

// Deepest [ / { nesting outside strings; stops counting once past the limit.
int NestingDepth(std::string_view text) {
    // Brackets inside strings must not count: [{"a":"[["}] has depth 2, not 4. The scan checks no
    // syntax; mismatched brackets are left for the parser to reject.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // With a limit of 200, the 201st open level returns 201 at once, which the caller
            // refuses; exactly 200 is accepted.
            if (deepest > kMaxDepth) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

bool ParseDocument(std::string_view text, nlohmann::json& out, std::string* error) {
    out = nullptr;
    if (NestingDepth(text) > kMaxDepth) {
        if (error) *error = "not accepted: nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const std::exception& e) {
        // Nulled again so that a failed parse leaves nothing behind in out.
        out = nullptr;
        if (error) *error = std::string("not JSON: ") + e.what();
        return false;
    }
}

std::string DumpDocument(const nlohmann::json& doc) {
    try {
        // Indent -1 gives one line, and false leaves non-ASCII characters unescaped.
        return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return "null";
    }
}

std::string DumpDocument(const nlohmann::ordered_json& doc) {
    return detail::Dump(doc);
}

namespace detail {

const char* KindName(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "object";
        case nlohmann::json::value_t::array: return "array";
        case nlohmann::json::value_t::string: return "string";
        case nlohmann::json::value_t::boolean: return "boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "integer";
        case nlohmann::json::value_t::number_float: return "number";
        default: return "unsupported value";
    }
}

// Starts a new error at the value itself, hence the cleared path; the callers above add the
// location. It returns false so that a reader can report and leave in one statement.
bool Fail(ReadError& err, const char* expected, const nlohmann::json& got) {
    err.path.clear();
    err.what = std::string("expected ") + expected + ", got " + KindName(got);
    return false;
}

bool ReadBool(const nlohmann::json& j, bool& out, ReadError& err) {
    if (!j.is_boolean()) return Fail(err, "true or false", j);
    out = j.get<bool>();
    return true;
}

namespace {

// A number written with a fraction part of zero (30.0) is the same number as
// 30; anything else with a fraction does not fit an integer field.
bool WholeNumber(double d) {
    // The finite test is needed because trunc(infinity) equals infinity and would pass as whole.
    return std::isfinite(d) && d == std::trunc(d);
}

bool OutOfRange(ReadError& err) {
    err.path.clear();
    err.what = "number out of range for the field";
    return false;
}

}  // namespace

// The parser stores non-negative integers as unsigned and negative ones as signed.
// is_number_integer() is true for both, so the unsigned test must come first. That branch compares
// with hi alone, which relies on lo <= 0 <= hi. For an 8-bit field (-128 to 127), 200 fails in the
// first branch, -129 in the second, and 30.0 is stored as 30 by the third.
bool ReadSigned(const nlohmann::json& j, std::int64_t lo, std::int64_t hi, std::int64_t& out, ReadError& err) {
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return OutOfRange(err);
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v < lo || v > hi) return OutOfRange(err);
        out = v;
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!WholeNumber(d)) return Fail(err, "an integer", j);
        // 2^63 is exactly representable; every double below it fits an int64.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return OutOfRange(err);
        // Converting a double outside the int64 range is undefined behaviour, so the range test
        // has to precede this cast.
        auto v = static_cast<std::int64_t>(d);
        if (v < lo || v > hi) return OutOfRange(err);
        out = v;
        return true;
    }
    return Fail(err, "an integer", j);
}

bool ReadUnsigned(const nlohmann::json& j, std::uint64_t hi, std::uint64_t& out, ReadError& err) {
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > hi) return OutOfRange(err);
        out = u;
        return true;
    }
    if (j.is_number_integer()) return OutOfRange(err);  // negative
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!WholeNumber(d)) return Fail(err, "an integer", j);
        // The upper bound is 2^64, one past the largest uint64; as above, the test must come
        // before the cast.
        if (d < 0 || d >= 18446744073709551616.0) return OutOfRange(err);
        auto u = static_cast<std::uint64_t>(d);
        if (u > hi) return OutOfRange(err);
        out = u;
        return true;
    }
    return Fail(err, "an integer", j);
}

bool ReadDouble(const nlohmann::json& j, double& out, ReadError& err) {
    if (!j.is_number()) return Fail(err, "a number", j);
    out = j.get<double>();
    return true;
}

bool ReadFloat(const nlohmann::json& j, float& out, ReadError& err) {
    double d = 0;
    if (!ReadDouble(j, d, err)) return false;
    // Tested as a double, before narrowing: 1e39 is refused rather than converted, while a tiny
    // value such as 1e-50 passes and becomes 0.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return OutOfRange(err);
    out = static_cast<float>(d);
    return true;
}

bool ReadString(const nlohmann::json& j, std::string& out, ReadError& err) {
    // null stands for "no text", the same as an absent member.
    if (j.is_null()) return true;
    if (!j.is_string()) return Fail(err, "a string", j);
    out = j.get<std::string>();
    return true;
}

void WriteFloat(nlohmann::ordered_json& j, float v) {
    if (!std::isfinite(v)) {
        // JSON has no NaN or infinity; a record that could not be read back
        // would be lost as a whole, so such a value is saved as 0.
        j = 0.0;
        return;
    }
    // The shortest text that reads back as the same float (0.1f -> 0.1, not
    // 0.10000000149011612), then the double nearest to that text.
    char buf[32];
    // The shortest form of a float needs far fewer than 32 characters, which leaves room for the
    // terminator that strtod needs.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    *res.ptr = '\0';
    j = std::strtod(buf, nullptr);
}

void WriteDouble(nlohmann::ordered_json& j, double v) {
    j = std::isfinite(v) ? v : 0.0;
}

// Called from the innermost level outwards. For a bad a in the fourth element of list, the path
// grows from "a" to "[3].a" to "list[3].a". A dot is added only before a name, never before an
// index or an empty path.
void PrefixMember(ReadError& err, const char* name) {
    if (err.path.empty() || err.path.front() == '[') {
        err.path = name + err.path;
    } else {
        err.path = std::string(name) + "." + err.path;
    }
}

void PrefixIndex(ReadError& err, std::size_t index) {
    // Appended rather than `"[" + std::to_string(index)`: GCC 12 at -O3 reads that
    // insert as an overlapping copy (a -Wrestrict false positive).
    std::string step(1, '[');
    step += std::to_string(index);
    step += ']';
    if (err.path.empty() || err.path.front() == '[') {
        err.path = step + err.path;
    } else {
        err.path = step + "." + err.path;
    }
}

std::string Dump(const nlohmann::ordered_json& j) {
    try {
        return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const std::exception&) {
        return "{}";
    }
}

}  // namespace detail
}  // namespace plexo::json
