#include "engine/core/Reflection.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/input/kx_InputData.h"

void RegisterKitInputTypes() {
    fps::Register<ButtonData>();
    fps::Register<Mapped>();
    fps::Register<ButtonMapped>();
    fps::Register<kx_InputData>();
}
