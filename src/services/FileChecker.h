#pragma once
// In test builds, warns on screen when the build tooling found the install
// referrer or the SDK signature missing.
#include <string>

#include "services/BaseVEYUnit.h"
#include "services/ServiceOverlay.h"

namespace plexo {

class FileChecker : public BaseVEYUnit {
public:
    ServiceOverlay* canvasWarning = nullptr;  // scene; its text is the warning label

    void Init(bool test) override;
    void ActiveWarning(const std::string& text);
};

}  // namespace plexo
