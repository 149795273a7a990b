/*
 * Gives engine tests a base fixture that resets shared state around each test, steps the engine by
 * fixed frames and searches the log by substring.
 */
#pragma once
// Every engine test starts from a fresh process-wide state.
#include <gtest/gtest.h>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Time.h"

namespace plexo::engine::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRegistry::ResetAll();
        // Reset separately because ResetAll leaves a virtual clock at its current time, as the
        // date tests check.
        Clock::Reset();
        Log::ClearLines();
        Screen::SetSize(1080, 1920);
    }
    void TearDown() override { ResetRegistry::ResetAll(); }

    static void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Engine::Tick(dt);
    }
    static bool LogHas(const std::string& part) {
        for (auto& l : Log::Lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace plexo::engine::test
