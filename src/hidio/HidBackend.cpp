/*
 * Keeps the process-wide list of HID backends under one mutex, and builds and reads back the path
 * strings that the hidraw and virtual backends share. ActiveHidBackends hands out a copy of the
 * list, so a caller can walk it while another thread replaces it through SetHidBackends.
 */
#include "hidio/HidBackend.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace dravik::hidio {
namespace {
std::mutex gBackendsMutex;
std::vector<std::shared_ptr<HidBackend>> gBackends;
}  // namespace

std::vector<std::shared_ptr<HidBackend>> ActiveHidBackends() {
    std::lock_guard lock(gBackendsMutex);
    return gBackends;
}

void SetHidBackends(std::vector<std::shared_ptr<HidBackend>> backends) {
    std::lock_guard lock(gBackendsMutex);
    gBackends = std::move(backends);
}

// Example: vendor 0x1234, product 0x5678, interface 1, collection 2 of 3 and id "hidraw-4-2" end
// in "hid#vid_1234&pid_5678&mi_01&col02#hidraw-4-2". A negative interface drops "&mi_", and a
// single collection drops "&col".
std::string MakeHidPath(uint16_t vendorId, uint16_t productId, int interfaceNumber,
                        int collectionIndex, int collectionCount, const std::string& backendId) {
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, "\\\\?\\hid#vid_%04x&pid_%04x", vendorId, productId);
    std::string path(buf, static_cast<size_t>(n));
    if (interfaceNumber >= 0) {
        std::snprintf(buf, sizeof buf, "&mi_%02x", interfaceNumber);
        path += buf;
    }
    if (collectionCount > 1) {
        std::snprintf(buf, sizeof buf, "&col%02x", collectionIndex);
        path += buf;
    }
    return path + "#" + backendId;
}

uint32_t HexNumberAfter(const std::string& path, const std::string& marker) {
    // The scan parses every enumerated path ten times a second: search in place, without
    // lower-cased copies.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const auto sameLetter = [&](char a, char b) { return lower(a) == lower(b); };
    const auto found =
        std::search(path.begin(), path.end(), marker.begin(), marker.end(), sameLetter);
    if (found == path.end())
        return 0;
    uint32_t v = 0;
    for (auto it = found + static_cast<std::ptrdiff_t>(marker.size());
         it != path.end() && std::isxdigit(static_cast<unsigned char>(*it)); ++it) {
        const char c = lower(*it);
        v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Here v is at most 0x0FFFFFFF, so v * 16 + 15 still fits in 32 bits, and any further
        // digits are ignored. A missing marker, or a marker with no hex digit after it, gives 0.
        if (v > 0x0FFFFFFF)
            break;
    }
    return v;
}

}  // namespace dravik::hidio
