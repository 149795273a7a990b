/*
 * Picks the camera's field of view from the map id; ids outside 2 to 5 all get the map_1 value.
 */
#include "game/BoardMath.h"

#include "game/GlobalValues.h"

namespace plexo {

float FieldOfViewForMap(std::int32_t mapId) {
    switch (mapId) {
        case 2: return GlobalValues::map_2;
        case 3: return GlobalValues::map_3;
        case 4: return GlobalValues::map_4;
        case 5: return GlobalValues::map_5;
        default: return GlobalValues::map_1;
    }
}

}  // namespace plexo
