#pragma once
// Base of everything that lives in a scene (nodes and behaviours). Its life
// token expires when the object is really gone, so routines, tweens and event
// subscriptions that hold an ObjectRef or a token never reach freed memory.
#include <cstdint>
#include <memory>

namespace plexo::engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the run; never reused.
    uint64_t instanceId() const { return instanceId_; }
    // Expires when the object is destroyed.
    std::weak_ptr<const void> LifeToken() const { return life_; }
    // True from the moment Destroy() was asked for (the object still exists until the frame's late phase).
    bool isDestroying() const { return destroying_; }

protected:
    friend class World;
    bool destroying_ = false;

private:
    std::shared_ptr<const int> life_;
    uint64_t instanceId_;
};

// A weak, typed reference: Get() is nullptr once the object is destroyed.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(T* object) : ptr_(object) {  // NOLINT: implicit on purpose, like a pointer
        if (object) token_ = static_cast<const Object*>(object)->LifeToken();
    }
    T* Get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { *this = ObjectRef(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> token_;
};

}  // namespace plexo::engine
