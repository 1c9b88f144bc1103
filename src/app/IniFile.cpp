/*
 * Keeps an INI document as its raw lines, so lines it does not understand, comments and blank
 * lines come back out of Text unchanged apart from their line endings. Parse splits the text into
 * lines, and Get and Set scan them from the top on every call, tracking the current section by its
 * header lines. Text joins the lines with CRLF, and Save hands that text to an atomic write. The
 * line vector is the only state, and no index of sections or keys is kept.
 */
#include "app/IniFile.h"

#include <strings.h>

#include <fstream>
#include <sstream>

#include "platform/JsonFile.h"

namespace dravik {
namespace {

// The limit handed to ReadUserFile; a larger file loads as an empty document.
constexpr std::uintmax_t kMaxIniBytes = 1024 * 1024;

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    // On an all-blank line both finds give npos and the result is empty; for example, "  dpi \r"
    // gives "dpi".
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The section a header line opens, or nullopt for other lines.
std::optional<std::string> SectionOf(const std::string& line) {
    std::string t = Trim(line);
    // A header must start with '[' and end with ']' once trimmed, so "[ Mouse ]" names section
    // "Mouse" and "[]" names the empty section.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return std::nullopt;
    return Trim(t.substr(1, t.size() - 2));
}

bool KeyIs(const std::string& line, const std::string& key, std::string* value) {
    size_t eq = line.find('=');
    // A line starting with ';' is a comment even if it holds '='. The key ends at the first '=',
    // so the value may contain more: "dpi = 800=x" has key "dpi" and value "800=x".
    if (eq == std::string::npos || Trim(line).rfind(';', 0) == 0)
        return false;
    if (strcasecmp(Trim(line.substr(0, eq)).c_str(), key.c_str()) != 0)
        return false;
    if (value)
        *value = Trim(line.substr(eq + 1));
    return true;
}

bool Same(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

IniFile IniFile::Load(const std::filesystem::path& file) {
    // A FIFO or a device is refused without blocking.
    const std::optional<std::string> text = platform::ReadUserFile(file, kMaxIniBytes);
    if (!text)
        return {};
    return Parse(*text);
}

IniFile IniFile::Parse(const std::string& text) {
    IniFile ini;
    std::string line;
    std::istringstream in(text);
    // getline gives no empty line after a final "\n", and it still keeps a last line that has no
    // newline.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ini.lines_.push_back(line);
    }
    return ini;
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
    bool inSection = false;
    for (const auto& line : lines_) {
        // Each header resets inSection, so a section written as two blocks is searched in both,
        // and the first matching key wins.
        if (auto s = SectionOf(line)) {
            inSection = Same(*s, section);
            continue;
        }
        std::string value;
        if (inSection && KeyIs(line, key, &value))
            return value;
    }
    return std::nullopt;
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    std::string clean = value;
    for (char& c : clean)
        if (c == '\r' || c == '\n')
            c = ' ';
    const std::string entry = key + "=" + clean;
    bool inSection = false;
    size_t sectionEnd = lines_.size();
    bool found = false;
    // Only the first block with the section's name is used: the scan stops at the next header
    // after it. If the key is found there, it is replaced in place, with the key spelled as the
    // caller gives it.
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto s = SectionOf(lines_[i])) {
            if (inSection) {
                sectionEnd = i;
                break;
            }
            inSection = Same(*s, section);
            found = found || inSection;
            continue;
        }
        if (inSection && KeyIs(lines_[i], key, nullptr)) {
            lines_[i] = entry;
            return;
        }
    }
    // An unknown section is appended at the end as a header followed by the entry.
    if (!found) {
        lines_.push_back("[" + section + "]");
        lines_.push_back(entry);
        return;
    }
    // Insert after the section's last non-empty line.
    size_t at = sectionEnd;
    // Example: for ["[a]","x=1","","[b]"], Set("a","y","2") gives sectionEnd 3, which steps back
    // to 2, so the result is ["[a]","x=1","y=2","","[b]"]. The header is never blank, so the entry
    // never moves above it.
    while (at > 0 && Trim(lines_[at - 1]).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

std::string IniFile::Text() const {
    std::string out;
    for (const auto& l : lines_)
        out += l + "\r\n";
    return out;
}

bool IniFile::Save(const std::filesystem::path& file) const {
    return platform::WriteFileAtomically(file, Text());
}

}  // namespace dravik
