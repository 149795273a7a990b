/*
 * Lists the members that the JSON mapping handles for both records.
 */
#include "services/RelatedAppsDataModule.h"

#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::RelatedAppInfoModule, Show, AppName, StoreUrl, VideoUrl, IconUrl, StoreUrlIOS);
PLEXO_JSON_RECORD(plexo::RelatedAppsDataModule, Apps);
