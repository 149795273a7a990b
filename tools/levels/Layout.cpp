/*
 * Names boards and their obstacles as text and bits. Key turns a layout into sorted text, so
 * boards can be compared as strings. MechanicsOf reads a layout into a bit mask, and MechanicNames
 * and MechanicBits carry that mask to text and back through one shared name table.
 */
#include "Layout.h"

#include <algorithm>
#include <sstream>

namespace plexo::levels {

std::vector<int> Layout::RopesOfPin(int p) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < ropes.size(); ++i)
        if (ropes[i].a == p || ropes[i].b == p) out.push_back(static_cast<int>(i));
    return out;
}

std::string Layout::Key() const {
    // Ropes as unordered slot pairs, sorted: the same board drawn in another
    // pin or rope order is the same level.
    std::vector<std::string> rs;
    for (const RopeDef& r : ropes) {
        const PinDef& a = pins[static_cast<std::size_t>(r.a)];
        const PinDef& b = pins[static_cast<std::size_t>(r.b)];
        std::ostringstream o;
        // Column times 100 plus row ranks slots by one number, which needs rows below 100. The
        // lower slot is written first, each followed by its lock flag: a locked pin at 2.3 roped
        // to a free one at 0.1 gives "10-2031".
        int ka = a.slot.c * 100 + a.slot.r, kb = b.slot.c * 100 + b.slot.r;
        o << std::min(ka, kb) << (ka < kb ? a.locked : b.locked) << "-" << std::max(ka, kb)
          << (ka < kb ? b.locked : a.locked);
        rs.push_back(o.str());
    }
    std::sort(rs.begin(), rs.end());
    std::ostringstream o;
    o << "m" << board.mapId << ";";
    for (auto& s : rs) o << s << ",";
    // Takes the list by value, so sorting leaves the layout's own order alone.
    auto slots = [&](const char* tag, std::vector<Slot> v) {
        std::sort(v.begin(), v.end(), [](Slot x, Slot y) { return x.c * 100 + x.r < y.c * 100 + y.r; });
        o << tag;
        for (Slot s : v) o << s.c << "." << s.r << ",";
    };
    slots(";c", columns);
    slots(";b", blocked);
    if (padlock) o << ";p" << padlock->centre.x << "," << padlock->centre.z;
    return o.str();
}

unsigned MechanicsOf(const Layout& l) {
    unsigned m = 0;
    if (!l.blocked.empty()) m |= kBlockedSlots;
    if (!l.columns.empty()) m |= kColumns;
    for (const PinDef& p : l.pins)
        if (p.locked) m |= kLockedPins;
    for (std::size_t p = 0; p < l.pins.size(); ++p)
        if (l.RopesOfPin(static_cast<int>(p)).size() > 1) m |= kMultiRopePins;
    // A padlock counts only when some rope is its key.
    if (l.padlock && !l.keyRopes.empty()) m |= kPadlock;
    return m;
}

namespace {
// Entry i names bit i of Mechanic, so both must keep the same order.
const char* const kMechanicNames[] = {"blocked", "columns", "locked", "multi", "padlock"};
}

std::string MechanicNames(unsigned bits) {
    const auto& names = kMechanicNames;
    std::string out;
    for (int i = 0; i < 5; ++i)
        if (bits & (1u << i)) {
            if (!out.empty()) out += "+";
            out += names[i];
        }
    return out;
}

unsigned MechanicBits(std::string_view text) {
    unsigned bits = 0;
    while (!text.empty()) {
        const std::size_t plus = text.find('+');
        // Without a plus, substr takes the whole rest. Unknown words add no bit.
        const std::string_view name = text.substr(0, plus);
        for (unsigned i = 0; i < 5; ++i)
            if (name == kMechanicNames[i]) bits |= 1u << i;
        if (plus == std::string_view::npos) break;
        text.remove_prefix(plus + 1);
    }
    return bits;
}

}  // namespace plexo::levels
