#pragma once
// Base of every service unit the host starts. The host calls Init once, on the
// main thread, in the order of its unit list; a unit that is switched off is
// still initialised and decides for itself what its switch means.
#include "platform/engine/Behaviour.h"

namespace plexo {

class BaseVEYUnit : public engine::Behaviour {
public:
    bool enableVEY = true;
    bool isTest = false;

    bool EnableVEY() const { return enableVEY; }

    virtual void Init(bool isTestMode) = 0;
};

}  // namespace plexo
