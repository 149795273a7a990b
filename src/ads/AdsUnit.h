#pragma once
// The ad-unit ids of one format, for both platforms and for test builds.
#include <string>

#include "services/RuntimePlatform.h"

namespace plexo {

class AdsUnit {
public:
    bool IsTest = false;
    std::string Android;
    std::string IOS;
    std::string Android_Test;
    std::string IOS_Test;

    std::string ID() const {
        if (Platform::current == RuntimePlatform::IPhonePlayer) return IsTest ? IOS_Test : IOS;
        return IsTest ? Android_Test : Android;
    }
    void SetAdId(const std::string& id) {
        if (Platform::current == RuntimePlatform::Android)
            Android = id;
        else if (Platform::current == RuntimePlatform::IPhonePlayer)
            IOS = id;
    }
};

}  // namespace plexo
