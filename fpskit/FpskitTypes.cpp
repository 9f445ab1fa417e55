#include "fpskit/FpskitTypes.h"

void RegisterFpskitTypes() {
    RegisterKitCoreTypes();
    RegisterKitPlayerTypes();
    RegisterKitMatchTypes();
    RegisterKitMiscTypes();
    RegisterKitInputTypes();
    RegisterKitWeaponTypes();
}
