/*
 * Reads and adds the stored totals so that damaged data or overflow cannot yield a negative
 * balance.
 */
#include "game/flow/StoredTotals.h"

#include <climits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

namespace StoredTotals {

int Read(const char* key) {
    fps::Preferences& prefs = fps::Preferences::Current();
    // A key not yet written is normal for a new player and gives 0 without a warning.
    if (!prefs.HasKey(key)) return 0;
    // INT_MIN serves as the mark for an unreadable value; a stored INT_MIN is treated the same
    // way.
    int value = prefs.GetInt(key, INT_MIN);
    if (value == INT_MIN) {
        fps::Log::Warning(std::string("stored \"") + key + "\" is not a whole number; reading 0");
        return 0;
    }
    if (value < 0) {
        fps::Log::Warning(std::string("stored \"") + key + "\" is negative (" +
                          std::to_string(value) + "); reading 0");
        return 0;
    }
    return value;
}

int Add(int stored, int earned) {
    // Summed in 64 bits, since int overflow is undefined: 2147483640 + 20 gives 2147483660 and is
    // held at 2147483647.
    long long sum = static_cast<long long>(stored) + earned;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < 0) return 0;
    return static_cast<int>(sum);
}

}  // namespace StoredTotals
