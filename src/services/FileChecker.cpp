/*
 * Init turns the two flags of the build tooling's data into at most one on-screen warning, and
 * only when the unit is enabled and in test mode.
 */
#include "services/FileChecker.h"

#include "services/VeyToolData.h"

namespace plexo {

void FileChecker::Init(bool test) {
    if (!EnableVEY()) return;
    isTest = test;
    if (!isTest) return;
    // A missing asset reads as "nothing missing".
    VeyToolData data = VeyToolData::Load().value_or(VeyToolData{});
    // Both flags together come first; a single-flag branch ahead of this would name only one.
    if (data.isMissInstallReferer && data.isMissSDKSignature)
        ActiveWarning("Missing SDK Signature and Install Referrer");
    else if (data.isMissInstallReferer)
        ActiveWarning("Missing Install Referrer");
    else if (data.isMissSDKSignature)
        ActiveWarning("Missing SDK Signature");
}

void FileChecker::ActiveWarning(const std::string& text) {
    if (canvasWarning) canvasWarning->SetActive(true);
    if (warning) warning->text = text;
}

}  // namespace plexo
