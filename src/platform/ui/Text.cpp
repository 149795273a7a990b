/*
 * Splits a label's tagged text into coloured runs in a single pass, with a stack of colours whose
 * top applies to the characters being gathered. Stripping tags is the same parse with the colours
 * thrown away, so both agree on what counts as a tag.
 */
#include "platform/ui/Text.h"

namespace plexo::ui {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

}  // namespace

bool Color::FromHex(std::string_view hex, Color& c) {
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return false;
    float v[4] = {1, 1, 1, 1};
    // Each step reads two digits after the '#': for "#008EE0", i is 0, 2 and 4 and fills the first
    // three values, leaving alpha at 1.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = HexDigit(hex[i + 1]);
        int lo = i + 2 < hex.size() ? HexDigit(hex[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    c = {v[0], v[1], v[2], v[3]};
    return true;
}

std::vector<TextRun> Text::ParseRuns(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        // Neighbours of equal colour are joined, so an empty tag pair in the middle of a word does
        // not split it.
        if (!runs.empty() && runs.back().color == stack.back())
            runs.back().text += current;
        else
            runs.push_back({current, stack.back()});
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        // An opening tag without '>' or with a bad colour falls through and is copied character by
        // character.
        if (text.compare(i, kOpen.size(), kOpen) == 0) {
            size_t end = text.find('>', i);
            Color c;
            if (end != std::string_view::npos && Color::FromHex(text.substr(i + kOpen.size(), end - i - kOpen.size()), c)) {
                // Flushed before the stack changes, since flush colours the gathered text with the
                // current top.
                flush();
                stack.push_back(c);
                i = end + 1;
                continue;
            }
        } else if (text.compare(i, kClose.size(), kClose) == 0 && stack.size() > 1) {
            flush();
            stack.pop_back();
            i += kClose.size();
            continue;
        }
        current += text[i++];
    }
    flush();
    return runs;
}

std::string Text::StripTags(std::string_view text) {
    std::string out;
    for (const TextRun& r : ParseRuns(text, Color{})) out += r.text;
    return out;
}

}  // namespace plexo::ui
