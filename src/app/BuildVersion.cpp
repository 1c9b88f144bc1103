/*
 * Returns DRAVIK_VERSION, or "0.0.0" when the build defines none.
 */
#include "app/BuildVersion.h"

#ifndef DRAVIK_VERSION
#define DRAVIK_VERSION "0.0.0"
#endif

namespace dravik {

const char* BuildVersionText() {
    return DRAVIK_VERSION;
}

}  // namespace dravik
