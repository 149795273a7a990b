#include "services/VeyToolData.h"

#include "progression/detail/RecordJson.h"
#include "services/ServiceAssets.h"

namespace plexo {

template <class V>
void Fields(VeyToolData& r, V&& v) {
    v("isMissInstallReferer", r.isMissInstallReferer);
    v("isMissSDKSignature", r.isMissSDKSignature);
}

bool VeyToolData::TryFromJsonText(std::string_view text, VeyToolData& out) { return recordjson::FromText(text, out); }

std::optional<VeyToolData> VeyToolData::Load() {
    auto text = ServiceAssets::ReadText(kResourceName);
    VeyToolData data;
    if (!text || !TryFromJsonText(*text, data)) return std::nullopt;
    return data;
}

}  // namespace plexo
