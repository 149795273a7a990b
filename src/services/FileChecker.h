#pragma once
// In test builds, warns on screen when the build tooling found the install
// referrer or the SDK signature missing.
#include <string>

#include "platform/engine/Node.h"
#include "platform/ui/Text.h"
#include "services/BaseVEYUnit.h"

namespace plexo {

class FileChecker : public BaseVEYUnit {
public:
    engine::Node* canvasWarning = nullptr;  // scene: the overlay, inactive until needed
    ui::Text* warning = nullptr;            // scene: its label

    void Init(bool test) override;
    void ActiveWarning(const std::string& text);
};

}  // namespace plexo
