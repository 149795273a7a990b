#pragma once
// The user-consent service in front of the ad SDK. Whether consent is required
// is a stored setting ("ads_consent_required", on when unset); the player's
// answer is remembered in stored settings ("ads_consent_answer": "granted" or
// "denied"). Either answer lets ads be requested; a refusal (and the under-age
// tag) makes every request non-personalised. The form itself is drawn by a
// front end (AdPresentation.h) or answered by a script.
//
// Main thread only; completions run during the SDK's frame update.
#include <functional>
#include <optional>
#include <string>

namespace plexo::sdk {

struct FormError {
    int code = 0;
    std::string message;
    std::string ToString() const;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* ToString(ConsentStatus status);

class ConsentInformation {
public:
    // Reads the stored settings again and completes (no error on this desktop
    // unless a script made the update fail).
    static void Update(const ConsentRequestParameters& parameters,
                       std::function<void(std::optional<FormError>)> done);
    // Consent not required, or answered either way.
    static bool CanRequestAds();
    static ConsentStatus GetConsentStatus();
    // The answer allows personalised ads (false when refused, unanswered or under age).
    static bool Personalized();
    // Forgets the answer (the next required update asks again).
    static void Reset();
};

class ConsentForm {
public:
    // Shows the form when consent is required and not yet answered; `done`
    // runs once the player has answered (or at once when nothing is needed).
    static void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> done);
    // Shows the form again whatever was answered (the settings' privacy entry).
    static void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> done);
};

// The consent-metadata call of a mediation partner's adapter package, e.g.
// ("gdpr.consent", true). Recorded and passed to that partner's requests.
class PartnerConsent {
public:
    static void SetConsentMetaData(const std::string& key, bool value);
    static std::optional<bool> GetConsentMetaData(const std::string& key);
};

}  // namespace plexo::sdk
