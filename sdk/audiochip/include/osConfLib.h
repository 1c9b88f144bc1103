/* The headset's audio chip configuration library. The program loads it at run time from
 * <program folder>/SDK/osConfLib.so and looks these eleven entry points up by name. Every entry
 * point returns 0 on success.
 *
 * Texts cross the boundary as UTF-16 (char16_t, terminated by a zero unit): the property names
 * and the decimal texts a get writes. wchar_t is not used, being 4 bytes here. */
#ifndef DRAVIK_OSCONFLIB_H
#define DRAVIK_OSCONFLIB_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One endpoint as "GetDeviceById" fills it: word 0 the library's handle, word 1 the endpoint
 * type (1 headphone, 2 microphone, 4 speaker, 7 digital, 12 headset), word 2 the device list's
 * generation, word 3 the state (1 = active). The program passes it back unchanged. */
typedef struct OsConfDevice {
    uint32_t word[4];
} OsConfDevice;

enum { OSCONF_FLOW_PLAYBACK = 0, OSCONF_FLOW_CAPTURE = 1 };

/* Each value buffer the program hands over holds 1024 bytes; the library never writes more. */
#define OSCONF_VALUE_BUFFER_BYTES 1024

/* Back end chosen at ConfLibInit: "pulse" (the desktop's sound server, the default) or
 * "emulated" (an in-process stand-in for the emulated headset of --demo and of tests). */
#define OSCONF_BACKEND_ENV "DRAVIK_AUDIOCHIP_BACKEND"

#define OSCONF_API __attribute__((visibility("default")))

typedef void (*OsConfCallback)(int event, void* context);

OSCONF_API int ConfLibInit(void);
OSCONF_API int CreateDeviceList(void);
OSCONF_API int GetDeviceCount(int flow, int* count);
OSCONF_API int GetDeviceById(int flow, int index, OsConfDevice* device);
/* name: the property (UTF-16); first: pointer to the first value buffer's pointer; second:
 * pointer to the second buffer's pointer or null; set: 1 = set, 0 = get. A get writes a UTF-16
 * decimal text into the first buffer; a set reads a 32-bit integer or float from it. The second
 * buffer holds a 32-bit channel (-1 all, 0 the first) or the 12-byte surround record
 * {4, channel, 0}. */
OSCONF_API int PropertyControl(OsConfDevice device, const char16_t* name, void** first,
                               void** second, int set);
OSCONF_API int RegisterCallbackFunction(OsConfCallback callback, void* context);
OSCONF_API int ConfLibUnInit(void);
OSCONF_API int ShowAsioPanel(void);
OSCONF_API int PlayTestSound(OsConfDevice device);
OSCONF_API int StopTestSound(OsConfDevice device);
OSCONF_API int CloseTestSound(OsConfDevice device);

#ifdef __cplusplus
}
#endif

#endif
