#include "platform/JsonFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/Trace.h"

// The styled layout is JsonCpp's StyledWriter, which the library marks deprecated in favour of
// the builder API; the builder does not produce the same layout, and stored files rely on it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <json/reader.h>
#include <json/writer.h>

namespace dravik::platform {

Json::Value ParseJsonText(const std::string& text) {
    std::string_view body(text);
    if (body.size() >= 3 && static_cast<unsigned char>(body[0]) == 0xEF &&
        static_cast<unsigned char>(body[1]) == 0xBB && static_cast<unsigned char>(body[2]) == 0xBF)
        body.remove_prefix(3);
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    // Comments are accepted but not kept: written back, a comment after a value can swallow the
    // comma that follows it and break the document.
    builder["collectComments"] = false;
    builder["stackLimit"] = 256;  // a deeply nested document fails instead of exhausting the stack
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    try {
        if (!reader->parse(body.data(), body.data() + body.size(), &value, &errors))
            return Json::Value();
    } catch (const std::exception&) {  // the reader throws past its nesting limit
        return Json::Value();
    }
    return value;
}

std::optional<std::string> ReadUserFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Folders, pipes and devices are no documents: they are refused before they are opened (a
    // FIFO would block the reader, a device may act on being opened), and once more after, in
    // case the name was swapped in between; the open itself never blocks.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto fail = [fd](int error) -> std::optional<std::string> {
        ::close(fd);
        errno = error;
        return std::nullopt;
    };
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    if (!S_ISREG(st.st_mode))
        return fail(EINVAL);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return fail(EFBIG);
    // Read to the end; a file that grew meanwhile past maxBytes is refused.
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        if (static_cast<std::size_t>(n) > maxBytes - text.size())
            return fail(EFBIG);
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

namespace {

// The whole file, or nothing when it cannot be opened, is longer than maxBytes or is not read
// completely; errno tells why.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    return ReadUserFile(path, maxBytes);
}

}  // namespace

Json::Value ReadJsonFile(const std::filesystem::path& path) {
    return ReadJsonFile(path, std::numeric_limits<std::size_t>::max());
}

Json::Value ReadJsonFile(const std::filesystem::path& path, std::size_t maxBytes) {
    errno = 0;
    std::optional<std::string> text = ReadWholeFile(path, maxBytes);
    const int error = errno;
    Json::Value value = text ? ParseJsonText(*text) : Json::Value();
    if (value.isNull())
        Trace("%s\n", path.string().c_str());
    Trace("readjsonFile 错误吗：：%d\n", error);
    return value;
}

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

bool ReadHex4(const std::string& s, size_t at, uint32_t& v) {
    if (at + 4 > s.size())
        return false;
    v = 0;
    for (size_t i = at; i < at + 4; ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return true;
}

// The styled writer escapes every non-ASCII character as \uXXXX; documents are UTF-8 text, so
// such escapes are turned back into UTF-8 (control characters stay escaped). Line ends become
// CR LF.
std::string ToUtf8CrLf(const std::string& styled) {
    std::string out;
    out.reserve(styled.size() + styled.size() / 16 + 2);
    for (size_t i = 0; i < styled.size(); ++i) {
        char c = styled[i];
        if (c == '\n') {
            out += "\r\n";
            continue;
        }
        if (c != '\\' || i + 1 >= styled.size()) {
            out += c;
            continue;
        }
        uint32_t cp = 0;
        if (styled[i + 1] == 'u' && ReadHex4(styled, i + 2, cp) && cp >= 0x80) {
            size_t used = 6;
            uint32_t low = 0;
            if (cp >= 0xD800 && cp < 0xDC00 && styled.compare(i + 6, 2, "\\u") == 0 &&
                ReadHex4(styled, i + 8, low) && low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                used = 12;
            }
            if (cp < 0xD800 || cp >= 0xE000) {
                AppendUtf8(out, cp);
                i += used - 1;
                continue;
            }
        }
        out += c;
        out += styled[++i];  // keep any other escape (\\, \", \u001f …) whole
    }
    return out;
}

}  // namespace

std::string FormatStyledJson(const Json::Value& value) {
    Json::StyledWriter writer;
    return ToUtf8CrLf(writer.write(value)) + "\r\n";
}

namespace {

// <name>.<random>.dravik-tmp beside the target, created exclusively: nothing there (a link, a
// FIFO, another writer's file) is followed, opened or overwritten; a name taken is tried anew.
int CreateTempFile(const std::filesystem::path& path, std::filesystem::path& temp) {
    static std::atomic<uint32_t> counter{0};
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[40];
        // The kernel's randomness, not the program's seedable source: a save must not move the
        // sequence a seeded run relies on.
        uint32_t random = 0;
        if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
            random =
                static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::snprintf(suffix, sizeof suffix, ".%x%04x%08x%s", static_cast<unsigned>(::getpid()),
                      counter.fetch_add(1) & 0xFFFF, random, kTempFileSuffix);
        temp = path;
        temp += suffix;
        const int fd = ::open(
            temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    // Never relative to the working directory: an empty or relative path is a folder that could
    // not be made, not a place to write.
    if (path.empty() || !path.is_absolute() || !path.has_filename()) {
        Trace("write refused: \"%s\" is not an absolute file path", path.string().c_str());
        errno = EINVAL;
        return false;
    }
    std::filesystem::path temp;
    const int fd = CreateTempFile(path, temp);
    if (fd < 0) {
        Trace("write failed: %s (%s)", path.string().c_str(), std::strerror(errno));
        return false;
    }
    auto fail = [&] {
        const int error = errno;
        ::unlink(temp.c_str());
        Trace("write failed: %s (%s)", path.string().c_str(), std::strerror(error));
        errno = error;
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            ::close(fd);
            return fail();
        }
        done += static_cast<size_t>(n);
    }
    // The descriptor is closed whether or not the flush worked.
    const bool flushed = ::fsync(fd) == 0;
    const int flushError = errno;
    if (::close(fd) != 0 || !flushed) {
        if (!flushed)
            errno = flushError;
        return fail();
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return fail();
    return true;
}

size_t RemoveStaleTempFiles(const std::filesystem::path& folder, int depth) {
    size_t removed = 0;
    if (folder.empty() || depth < 0)
        return removed;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        if (std::filesystem::is_directory(status)) {
            removed += RemoveStaleTempFiles(it->path(), depth - 1);
            continue;
        }
        if (!std::filesystem::is_regular_file(status))
            continue;  // links, pipes and the like are not ours to remove
        const auto ends = [&](const std::string& tail) {
            return name.size() > tail.size() &&
                   name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        };
        // Ours: "<name>.<random>.dravik-tmp", and "<name>.tmp" of the writer before it.
        if (ends(kTempFileSuffix) || ends(".tmp")) {
            std::error_code rm;
            if (std::filesystem::remove(it->path(), rm)) {
                ++removed;
                Trace("stale temporary file removed: %s", it->path().string().c_str());
            }
        }
    }
    return removed;
}

bool WriteJsonFile(const std::filesystem::path& path, const Json::Value& value) {
    return WriteFileAtomically(path, FormatStyledJson(value));
}

}  // namespace dravik::platform
#pragma GCC diagnostic pop
