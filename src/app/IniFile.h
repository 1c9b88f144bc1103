#pragma once
// A small INI document ("[section]" headers and "key=value" lines), read and written whole. Keys
// and sections compare without case; lines the document does not understand are kept as they
// are. Saving writes a temporary file and renames it over the old one.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dravik {

class IniFile {
  public:
    // A missing, unreadable or oversized (over 1 MiB) file gives an empty document.
    static IniFile Load(const std::filesystem::path& file);
    static IniFile Parse(const std::string& text);

    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    // Line breaks in the value are replaced by spaces, so one value stays one line.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    std::string Text() const;
    bool Save(const std::filesystem::path& file) const;

  private:
    std::vector<std::string> lines_;
};

}  // namespace dravik
