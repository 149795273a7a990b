#pragma once
// The accessor through which every part finds the one object of type T: the
// first active one in the loaded scenes; a later one destroys its own scene
// object when it first becomes active.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Node.h"

namespace plexo {

template <typename T>
class Singleton {
public:
    static inline T* instance = nullptr;

    static T* Instance() {
        if (!instance) instance = engine::FindFirstActive<T>();
        return instance;
    }
    static void ResetSingleton() { instance = nullptr; }

protected:
    // From Awake. False: a second object, which has destroyed its node.
    bool AwakeSingleton(T* self) {
        if (instance && instance != self) {
            engine::Destroy(self->node());
            return false;
        }
        instance = self;
        if (!self->node()->parent()) engine::DontDestroyOnLoad(self->node());
        return true;
    }
    void ForgetSingleton(T* self) {
        if (instance == self) instance = nullptr;
    }
};

}  // namespace plexo
