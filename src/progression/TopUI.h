#pragma once
// The level bar: level number, time and moves left, the level countdown with
// its warning pulses, the time-out / out-of-moves declaration, and the
// settings and replay buttons.
#include <cstdint>
#include <string>

namespace plexo {

class TopUI {
public:
    virtual ~TopUI() = default;

    // The countdown holds while frozen (booster overlays, the freeze booster).
    static inline bool isFreezed = false;

    int32_t time() const { return t_; }
    void time(int32_t value);    // shows "mm:ss"
    int32_t moves() const { return m_; }
    void moves(int32_t value);   // shows "Moves N" for N >= 0; 0 starts the out-of-moves check

    // After every level load and replay.
    void ConfigLevel();
    // First pin pick of an attempt: (re)starts the countdown on a timed level.
    void StartCountTime();
    // The time-out continue: time or moves set (not added) to the configured bonus.
    void GetExtraTime();
    // Time or moves consumed since the level was configured.
    bool isLevelStart() const;

    // Buttons.
    void Setting();
    void Replay();

    // Texts as shown.
    std::string timeText;
    std::string moveText;
    std::string levelText;
    bool timeBoardShown = false;
    bool movesBoardShown = false;

    static void Reset() { isFreezed = false; }

private:
    int32_t t_ = 0;
    int32_t m_ = 0;
};

}  // namespace plexo
