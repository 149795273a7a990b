/*
 * Binds the two flags as JSON members, registers the asset, and turns a failed resource load into
 * an empty optional that callers must test.
 */
#include "services/VeyToolData.h"

#include "platform/engine/JsonAsset.h"
#include "platform/engine/Resources.h"
#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::VeyToolData, isMissInstallReferer, isMissSDKSignature);
PLEXO_JSON_ASSET_IN(plexo, VeyToolData);

namespace plexo {

std::optional<VeyToolData> VeyToolData::Load() {
    auto data = engine::Resources::Load<VeyToolData>(kResourceName);
    if (!data) return std::nullopt;
    return *data;
}

}  // namespace plexo
