/*
 * Holds the shared base of mission conditions, mainly the sort that puts markers into key-list
 * order.
 */
#include "game/missions/MissionCondition.h"

#include <algorithm>

#include "game/missions/MissionKey.h"

void MissionCondition::Reflect(fps::TypeBuilder<MissionCondition>&) {}

// Derived destructors call this one, so it needs a body although it is pure virtual.
MissionCondition::~MissionCondition() = default;

std::vector<MissionKey*> MissionCondition::InTargetOrder(const std::vector<MissionKey*>& targets,
                                                         const std::vector<std::string>& keys) {
    // With keys {"b", "a"}, "b" ranks 0 and "a" 1; an unlisted key ranks 2 and sorts last.
    auto rank = [&keys](const MissionKey* k) {
        auto it = std::find(keys.begin(), keys.end(), k->Key());
        return it - keys.begin();
    };
    std::vector<MissionKey*> sorted;
    for (MissionKey* k : targets)
        if (k) sorted.push_back(k);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const MissionKey* a, const MissionKey* b) { return rank(a) < rank(b); });
    return sorted;
}
