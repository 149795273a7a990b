#include "services/RelatedAppsDataModule.h"

#include "progression/detail/RecordJson.h"

namespace plexo {

template <class V>
void Fields(RelatedAppInfoModule& r, V&& v) {
    v("Show", r.Show);
    v("AppName", r.AppName);
    v("StoreUrl", r.StoreUrl);
    v("VideoUrl", r.VideoUrl);
    v("IconUrl", r.IconUrl);
    v("StoreUrlIOS", r.StoreUrlIOS);
}
template <class V>
void Fields(RelatedAppsDataModule& r, V&& v) {
    v("Apps", r.Apps);
}

bool RelatedAppsDataModule::TryFromJsonText(std::string_view text, RelatedAppsDataModule& out) {
    return recordjson::FromText(text, out);
}
std::string RelatedAppsDataModule::ToJsonText() const { return recordjson::ToText(*this); }

}  // namespace plexo
