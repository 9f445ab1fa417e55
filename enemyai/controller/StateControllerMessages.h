#pragma once

// Messages an enemy's state controller answers by name.

// From the alert broadcaster, sent upwards from each collider within hearing
// of a shot; the argument is the shot's origin.
inline constexpr const char* kAlertCallbackMessage = "AlertCallback";
