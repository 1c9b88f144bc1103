#pragma once
// `dravik --list`: the supported devices attached now (real ones through hidraw, emulated ones
// with --demo), one line each, without a window.
#include <cstdio>

namespace dravik {

// Prints "KIND<TAB>NAME<TAB>cable|receiver<TAB>Vxxxx<TAB>NODE" per attached device (its command
// interface), in the order the backends enumerate them; returns the program's exit status (0;
// 1 when the devices cannot be enumerated).
int PrintDeviceList(std::FILE* out);

}  // namespace dravik
