/*
 * Holds the cursor state; a blocked call changes neither value.
 */
#include "fpskit/misc/kx_UtilityHelper.h"

void kx_UtilityHelper::LockCursor(bool lock) {
    if (BlockCursorForUser) return;
    s_cursorVisible = !lock;
    s_cursorLockMode = 0;
}
