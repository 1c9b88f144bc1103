/*
 * Turns a user-picked file into the program's own PNG copy, and builds image strings for paths.
 * PrepareCustomImage reads the file through ReadImageFile, checks the PNG signature and the IHDR
 * size, and only then has cairo decode it from memory (ReadChunk) and re-encode it into a string
 * (WriteChunk). The copy is then written atomically under a name taken from the original bytes.
 * The result's errorKey is set before each check, so any early return carries the reason for the
 * step that failed.
 */
#include "app/SkinImage.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Folders.h"
#include "platform/JsonFile.h"

namespace dravik {
namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct Reader {
    const std::vector<unsigned char>* bytes;
    size_t at = 0;
};

// Fails rather than short-reads when fewer than length bytes remain; since at only advances after
// this check, at never exceeds the size and the subtraction cannot wrap.
cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    if (r->bytes->size() - r->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Collects the encoded PNG in memory; it never reports an error, so an empty string afterwards
// means nothing was written.
cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The file's bytes: a regular file (FIFOs and devices are not opened for reading) of at most
// kMaxCustomImageBytes. errorKey names the reason otherwise.
std::optional<std::vector<unsigned char>> ReadImageFile(const std::filesystem::path& file,
                                                        std::string& errorKey) {
    // Preset so the open, fstat and read failures all report it; it is cleared only on success.
    errorKey = "skin_custom_not_file";
    // With O_NONBLOCK, opening a FIFO for reading returns at once instead of waiting for a writer;
    // fstat then turns it away as not regular.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // A size known up front is refused before any byte is read.
    if (static_cast<std::size_t>(st.st_size) > kMaxCustomImageBytes) {
        ::close(fd);
        errorKey = "skin_custom_too_big";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > kMaxCustomImageBytes) {  // it grew while we read
            ::close(fd);
            errorKey = "skin_custom_too_big";
            return std::nullopt;
        }
    }
    ::close(fd);
    errorKey.clear();
    return bytes;
}

// The same bytes always give the same name, so picking one image twice rewrites one copy instead
// of adding another.
std::string ContentName(const std::vector<unsigned char>& bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "custom-%016llx.png", static_cast<unsigned long long>(h));
    return name;
}

}  // namespace

CustomImage PrepareCustomImage(const std::filesystem::path& file,
                               const std::filesystem::path& folder) {
    CustomImage result;
    auto bytes = ReadImageFile(file, result.errorKey);
    if (!bytes)
        return result;
    // From here on, every failure, including the folder and write steps below, reports this key
    // unless a later line changes it.
    result.errorKey = "skin_custom_bad_image";
    // Signature and header first: the size is refused before anything is decoded.
    if (bytes->size() < 33 || std::memcmp(bytes->data(), kPngSignature, 8) != 0 ||
        std::memcmp(bytes->data() + 12, "IHDR", 4) != 0)
        return result;
    const uint32_t w = BigEndian32(bytes->data() + 16), h = BigEndian32(bytes->data() + 20);
    if (w == 0 || h == 0)
        return result;
    // For example, a width of 8192 passes and 8193 gives "skin_custom_too_big", still without
    // decoding.
    if (w > uint32_t(kMaxCustomImageSide) || h > uint32_t(kMaxCustomImageSide)) {
        result.errorKey = "skin_custom_too_big";
        return result;
    }
    Reader reader{&*bytes, 0};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadChunk, &reader);
    const bool decoded = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
    std::string encoded;
    if (decoded)
        cairo_surface_write_to_png_stream(image, WriteChunk, &encoded);
    // Destroyed on both paths, because cairo returns a surface in an error state rather than null.
    cairo_surface_destroy(image);
    if (!decoded || encoded.empty())
        return result;
    if (!platform::EnsureFolder(folder))
        return result;
    // Named from the original bytes, while the re-encoded bytes are what is stored.
    const auto copy = folder / ContentName(*bytes);
    if (!platform::WriteFileAtomically(copy, encoded))
        return result;
    result.ok = true;
    result.errorKey.clear();
    result.copy = copy;
    return result;
}

// For example, "/a/b.png" comes back as it is, "/a=b.png" becomes "file='/a=b.png'", and a path
// holding '=', ' and " gives nullopt.
std::optional<std::string> ImageStringForPath(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    if (path.find('=') == std::string::npos)
        return path;
    if (path.find('\'') == std::string::npos)
        return "file='" + path + "'";
    if (path.find('"') == std::string::npos)
        return "file=\"" + path + "\"";
    return std::nullopt;
}

}  // namespace dravik
