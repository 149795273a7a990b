#pragma once
// One object of the game scene as the rules see it: a name, a shown flag, a
// parent and a local pose. The renderer and plexo-sim read these; nothing here
// draws. Rotations are quaternions with Euler helpers in degrees (z, x, y).
#include <string>

#include "platform/engine/Math.h"

namespace plexo {

struct Color4 {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4&) const = default;
};

class GameObject {
public:
    std::string name;
    GameObject* parent = nullptr;
    engine::Vec3 localPosition;
    engine::Quat localRotation;
    engine::Vec3 localScale = engine::Vec3::One();

    virtual ~GameObject() = default;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return active_ && (!parent || parent->activeInHierarchy()); }
    void SetActive(bool value) {
        if (active_ == value) return;
        active_ = value;
        OnActiveChanged();
    }

    engine::Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
    void localEulerAngles(engine::Vec3 e) { localRotation = engine::Quat::Euler(e); }

    engine::Quat WorldRotation() const { return parent ? parent->WorldRotation() * localRotation : localRotation; }
    engine::Vec3 WorldScale() const { return parent ? parent->WorldScale().Scaled(localScale) : localScale; }
    engine::Vec3 TransformPoint(engine::Vec3 p) const {
        engine::Vec3 local = localPosition + localRotation * p.Scaled(localScale);
        return parent ? parent->TransformPoint(local) : local;
    }
    engine::Vec3 InverseTransformPoint(engine::Vec3 w) const {
        engine::Vec3 inParent = parent ? parent->InverseTransformPoint(w) : w;
        engine::Vec3 r = localRotation.Conjugate() * (inParent - localPosition);
        return {r.x / localScale.x, r.y / localScale.y, r.z / localScale.z};
    }
    engine::Vec3 WorldPosition() const { return parent ? parent->TransformPoint(localPosition) : localPosition; }
    void SetWorldPosition(engine::Vec3 w) { localPosition = parent ? parent->InverseTransformPoint(w) : w; }

protected:
    virtual void OnActiveChanged() {}

private:
    bool active_ = true;
};

}  // namespace plexo
