/*
 * Invokes the JSON record macro for Item with Numb and isLock.
 */
#include "SampleRecords.h"
#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::testing::Item, Numb, isLock);
