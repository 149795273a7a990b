#pragma once
// The accessor through which every part finds the one object of type T: the
// first to become active wins; a later one destroys itself on activation.
#include <algorithm>
#include <vector>

namespace plexo {

template <typename T>
class Singleton {
public:
    static inline T* instance = nullptr;

    static T* Instance() {
        if (!instance) {
            for (T* t : Live())
                if (t->activeInHierarchy()) {
                    instance = t;
                    break;
                }
        }
        return instance;
    }

    static void ResetSingleton() { instance = nullptr; }

protected:
    Singleton() { Live().push_back(static_cast<T*>(this)); }
    ~Singleton() {
        std::erase(Live(), static_cast<T*>(this));
        if (instance == static_cast<T*>(this)) instance = nullptr;
    }
    // When the object first becomes active. False: a second object that must
    // destroy its own scene object and do nothing else.
    bool AwakeSingleton() {
        if (instance && instance != static_cast<T*>(this)) return false;
        instance = static_cast<T*>(this);
        return true;
    }

private:
    static std::vector<T*>& Live() {
        static std::vector<T*> live;
        return live;
    }
};

}  // namespace plexo
