#pragma once

// Small kit helpers shared by several components.
class kx_UtilityHelper {
public:
    // While set, LockCursor leaves the pointer cursor alone.
    static inline bool BlockCursorForUser = false;

    // Hides the pointer cursor (`lock`) or shows it, and releases any cursor
    // confinement in both cases. The front end reads the resulting state.
    static void LockCursor(bool lock);

    static bool CursorVisible() { return s_cursorVisible; }
    // 0: the cursor moves freely (the only mode the kit asks for).
    static int CursorLockMode() { return s_cursorLockMode; }

private:
    static inline bool s_cursorVisible = true;
    static inline int s_cursorLockMode = 0;
};
