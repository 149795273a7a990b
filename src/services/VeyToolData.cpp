#include "services/VeyToolData.h"

#include "platform/json/JsonRecord.h"
#include "services/ServiceAssets.h"

PLEXO_JSON_RECORD(plexo::VeyToolData, isMissInstallReferer, isMissSDKSignature);

namespace plexo {

std::optional<VeyToolData> VeyToolData::Load() {
    auto text = ServiceAssets::ReadText(kResourceName);
    VeyToolData data;
    if (!text || !TryFromJsonText(*text, data)) return std::nullopt;
    return data;
}

}  // namespace plexo
