/*
 * Binds the preset's tunable members to field names through the type builder. currentTime,
 * influence and starting are not bound, so a shake's run-time progress stays out of the reflected
 * data.
 */
#include "fpskit/core/ShakerPresent.h"

void ShakerPresent::Reflect(fps::TypeBuilder<ShakerPresent>& b) {
    using S = ShakerPresent;
    b.Field("shakeMethod", &S::shakeMethod)
        .Field("Duration", &S::Duration)
        .Field("amplitude", &S::amplitude)
        .Field("frequency", &S::frequency)
        .Field("octaves", &S::octaves)
        .Field("persistance", &S::persistance)
        .Field("lacunarity", &S::lacunarity)
        .Field("burstFrequency", &S::burstFrequency)
        .Field("burstContrast", &S::burstContrast)
        .Field("fadeInTime", &S::fadeInTime)
        .Field("Loop", &S::Loop);
}
