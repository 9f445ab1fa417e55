// Defines one empty function, which does nothing when it is called.
void fps_harness_placeholder() {}
