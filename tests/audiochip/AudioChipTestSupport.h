#pragma once
// Shared by the audio chip tests: the library's store file read as a map, and finding a
// property's value in it whatever the endpoint key.
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace dravik::test {

inline std::map<std::string, std::string> ReadChipStore(const std::filesystem::path& file) {
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

// The value stored for a property on the endpoint whose key contains `endpoint`.
inline std::optional<std::string> StoredValue(const std::filesystem::path& file,
                                              const std::string& endpoint,
                                              const std::string& property) {
    for (const auto& [k, v] : ReadChipStore(file)) {
        const auto slash = k.rfind('/');
        if (slash != std::string::npos && k.substr(slash + 1) == property &&
            k.find(endpoint) != std::string::npos && !v.empty())
            return v;
    }
    return std::nullopt;
}

}  // namespace dravik::test
