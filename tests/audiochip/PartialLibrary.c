/* A library with only some of the eleven entry points: the binding must call it not found. */
#define EXPORT __attribute__((visibility("default")))
EXPORT int ConfLibInit(void) { return 0; }
EXPORT int CreateDeviceList(void) { return 0; }
