#pragma once

// The runtime settings the code reads by name. The game data's settings list
// declares them with the same names.

inline constexpr const char* kQualitySetting = "Quality";
inline constexpr const char* kAnisotropicSetting = "Anisotropic";
inline constexpr const char* kAntialiasingSetting = "Antialiasing";
inline constexpr const char* kAudioSetting = "Audio";
inline constexpr const char* kVolumeSetting = "Volume";
inline constexpr const char* kCrAberrationSetting = "CrAberration";
inline constexpr const char* kBloomSetting = "Bloom";
inline constexpr const char* kSsaoSetting = "SSAO";
inline constexpr const char* kMotionBlurSetting = "MotionBlur";
inline constexpr const char* kDisplayModeSetting = "Display Mode";
// The player camera's field of view, in degrees.
inline constexpr const char* kFovSetting = "FOV";
// The weapon cameras' field of view, in degrees.
inline constexpr const char* kWeaponFovSetting = "Weapon FOV";
// The mouse look's sensitivity (the touch pad's too).
inline constexpr const char* kSensitivitySetting = "Sensitivity";
// Bool: pushing the mouse forward looks down.
inline constexpr const char* kInvertYSetting = "Invert Y";
