/*
 * Builds each sound from a short list of notes, with no audio files involved. SynthesiseClip
 * lowercases the name, takes the first recipe whose keyword occurs in it and hands the notes to
 * Render, which mixes them into 16-bit mono samples. Nothing depends on time or outside state, so
 * a name gives the same sound on each call.
 */
#include "app/audio/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace plexo::app {
namespace {

constexpr float kTau = 6.2831853f;

// Times are in seconds and pitches in Hz, gliding linearly from freq to freqEnd. Noise ignores
// both pitches, so its recipes pass 0.
struct Note {
    float start, length, freq, freqEnd, volume;
    int wave;  // 0 sine, 1 triangle, 2 noise
};

std::vector<int16_t> Render(const std::vector<Note>& notes) {
    float total = 0;
    for (const auto& n : notes) total = std::max(total, n.start + n.length);
    // The clip ends with its latest-ending note; the extra sample keeps the buffer non-empty even
    // without notes.
    std::vector<float> mix(size_t(total * kSynthRate) + 1, 0.0f);
    uint32_t noise = 0x12345678u;
    for (const auto& n : notes) {
        size_t first = size_t(n.start * kSynthRate), count = size_t(n.length * kSynthRate);
        float phase = 0;
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            float t = float(i) / float(count);
            float f = n.freq + (n.freqEnd - n.freq) * t;
            // Phase is accumulated step by step, so a gliding pitch stays continuous instead of
            // jumping.
            phase += kTau * f / kSynthRate;
            float v;
            if (n.wave == 0) v = std::sin(phase);
            else if (n.wave == 1) v = 2.0f * std::fabs(2.0f * (phase / kTau - std::floor(phase / kTau + 0.5f))) - 1.0f;
            else {
                noise = noise * 1664525u + 1013904223u;
                // The top 24 bits are centred on zero and scaled to run from -1 to just under 1.
                v = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
            }
            // Quick attack, smooth decay: no clicks at either end.
            float env = std::min(1.0f, t * 40.0f) * std::pow(1.0f - t, 2.0f);
            // Overlapping notes add up here, so the sum can pass 1 and is clamped when converted
            // below.
            mix[first + i] += v * env * n.volume;
        }
    }
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) pcm[i] = int16_t(std::clamp(mix[i], -1.0f, 1.0f) * 32000.0f);
    return pcm;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Matches are case-sensitive, so the part must be given in lower case.
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

std::vector<int16_t> SynthesiseClip(const std::string& name) {
    const std::string n = Lower(name);
    // The order of these tests matters, because keywords match anywhere in the name:
    // "WinCelebration" also contains "win", and "CoinLanded" contains "coin", so the narrower
    // keywords are tested first.
    if (Has(n, "pick") || Has(n, "put")) return Render({{0, 0.07f, 520, 760, 0.5f, 0}});
    if (Has(n, "collect")) return Render({{0, 0.12f, 660, 990, 0.45f, 0}, {0.08f, 0.18f, 990, 1320, 0.35f, 0}});
    if (Has(n, "celebrat")) {
        // A rising arpeggio over a held chord, with a shimmer on top.
        std::vector<Note> notes;
        const float up[6] = {523, 659, 784, 1047, 1319, 1568};
        // Notes start every 0.07 s, the last at 0.35 s, so the chord at 0.42 s falls on the next
        // beat; it rings until 1.32 s, which sets the clip's length.
        for (int i = 0; i < 6; ++i) notes.push_back({i * 0.07f, 0.22f, up[i], up[i], 0.30f, 1});
        for (float f : {523.0f, 659.0f, 784.0f}) notes.push_back({0.42f, 0.9f, f, f, 0.16f, 0});
        notes.push_back({0.42f, 0.7f, 2637, 3136, 0.06f, 0});
        notes.push_back({0.42f, 0.35f, 0, 0, 0.04f, 2});
        return Render(notes);
    }
    if (Has(n, "coinland")) return Render({{0, 0.05f, 1976, 1976, 0.28f, 0}, {0.03f, 0.12f, 2637, 2637, 0.22f, 0}});
    if (Has(n, "win") || Has(n, "complete")) {
        return Render({{0, 0.16f, 523, 523, 0.4f, 1}, {0.14f, 0.16f, 659, 659, 0.4f, 1},
                       {0.28f, 0.16f, 784, 784, 0.4f, 1}, {0.42f, 0.5f, 1047, 1047, 0.45f, 1}});
    }
    if (Has(n, "lose") || Has(n, "fail") || Has(n, "timeout")) {
        return Render({{0, 0.25f, 392, 370, 0.4f, 1}, {0.22f, 0.25f, 330, 311, 0.4f, 1}, {0.44f, 0.5f, 262, 220, 0.4f, 1}});
    }
    if (Has(n, "coin")) return Render({{0, 0.08f, 1319, 1319, 0.35f, 0}, {0.06f, 0.22f, 1760, 1760, 0.35f, 0}});
    if (Has(n, "cut") || Has(n, "scissor")) return Render({{0, 0.09f, 0, 0, 0.35f, 2}, {0.02f, 0.08f, 2200, 1400, 0.2f, 0}});
    if (Has(n, "unlock") || Has(n, "key") || Has(n, "padlock")) {
        return Render({{0, 0.05f, 0, 0, 0.3f, 2}, {0.05f, 0.2f, 880, 1175, 0.35f, 0}});
    }
    if (Has(n, "shuffle")) return Render({{0, 0.45f, 300, 900, 0.3f, 1}, {0, 0.45f, 0, 0, 0.08f, 2}});
    if (Has(n, "freeze")) return Render({{0, 0.5f, 1800, 2400, 0.2f, 0}, {0.05f, 0.45f, 2700, 3000, 0.12f, 0}});
    // A drop the board refuses: a soft low double knock, over before the pin is home.
    if (Has(n, "refused")) return Render({{0, 0.07f, 330, 262, 0.4f, 1}, {0.09f, 0.1f, 262, 196, 0.4f, 1}});
    if (Has(n, "error") || Has(n, "wrong")) return Render({{0, 0.15f, 220, 180, 0.4f, 1}});
    if (Has(n, "music") || Has(n, "bgm")) {
        std::vector<Note> notes;
        const float scale[8] = {262, 294, 330, 392, 440, 392, 330, 294};
        // Runs through the eight pitches twice, one every half second; the last starts at 7.5 s
        // and ends at 7.95 s, where the clip ends too.
        for (int bar = 0; bar < 16; ++bar) notes.push_back({bar * 0.5f, 0.45f, scale[bar % 8], scale[bar % 8], 0.12f, 0});
        return Render(notes);
    }
    // Buttons and anything else: a short blip whose pitch comes from the name.
    uint32_t h = 2166136261u;
    // FNV-1a hash of the lowercased name, so letter case does not change the pitch.
    for (char c : n) h = (h ^ uint8_t(c)) * 16777619u;
    // Gives 600 to 1199 Hz; a remainder of 300 starts at 900 Hz and glides up to 1080.
    float f = 600.0f + float(h % 600u);
    return Render({{0, 0.06f, f, f * 1.2f, 0.4f, 0}});
}

}  // namespace plexo::app
