/*
 * Reads and writes the vibration switch directly in DataManager's data, and pulses only while that
 * switch is on.
 */
#include "progression/VibrateHandler.h"

#include "platform/ui/Application.h"
#include "progression/DataManager.h"

namespace plexo {

bool VibrateHandler::isVibrate() { return DataManager::data.vibrate; }
void VibrateHandler::isVibrate(bool v) { DataManager::data.vibrate = v; }
void VibrateHandler::Vibrate() {
    if (isVibrate()) ui::Application::Vibrate(pulseMs);
}

}  // namespace plexo
