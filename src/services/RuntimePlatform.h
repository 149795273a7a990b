#pragma once
// The platform the game runs on, as the service layer distinguishes it. The
// desktop build counts as neither phone, so it takes the Android fields.
namespace plexo {

enum class RuntimePlatform { Android, IPhonePlayer, Editor, Desktop };

class Platform {
public:
    static inline RuntimePlatform current = RuntimePlatform::Desktop;
    static bool IsIOS() { return current == RuntimePlatform::IPhonePlayer; }
};

}  // namespace plexo
