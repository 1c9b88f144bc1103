#pragma once
// The version of this build ("1.0.0"), as the build system gives it.
namespace dravik {
const char* BuildVersionText();
}
