#pragma once
// A pressable element. Its scene name is "Class.Method" of the handler it
// calls (plus an argument where one class has several buttons, such as the
// booster name for "ItemBase.OnClick"), so scripts and tests press the same
// buttons a player does.
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"

namespace plexo::ui {

class Button : public engine::Behaviour {
public:
    Button();
    ~Button() override;

    engine::Event<> onClick;
    bool interactable = true;
    std::string sceneName;  // "Class.Method"
    std::string argument;   // optional

    // "Class.Method" or "Class.Method ARG".
    std::string Key() const { return argument.empty() ? sceneName : sceneName + " " + argument; }
    // Shown, enabled, interactable itself and under every canvas group above.
    bool IsInteractable() const;
    // Calls onClick when interactable; false otherwise.
    bool Press();

    // Every button that exists, in creation order.
    static const std::vector<Button*>& All();
};

}  // namespace plexo::ui
