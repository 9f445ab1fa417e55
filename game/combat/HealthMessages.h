#pragma once

// Messages a health manager answers by name.

// One located blow; the argument is a reference to a DamageInfo record.
inline constexpr const char* kHitCallbackMessage = "HitCallback";
