/*
 * Keeps per-endpoint settings as text in a map keyed "endpoint/name". Open loads them from one
 * file, and each Put that changes a value writes the whole map back; with an empty file name the
 * values stay in memory only.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Backend.h"

namespace dravik::osconf {

// With HOME /home/u, no absolute XDG_CONFIG_HOME and backend "pulse", the result is
// /home/u/.config/Dravik/audiochip-pulse.state.
std::string StoreFileFor(const std::string& backend) {
    if (auto f = Env("DRAVIK_AUDIOCHIP_STATE"); !f.empty())
        return f == "-" ? std::string() : f;  // "-": values live for the run only
    std::string base = Env("XDG_CONFIG_HOME");
    if (base.empty() || base[0] != '/') {
        const std::string home = Env("HOME");
        if (home.empty())
            return std::string();  // nowhere to remember: values live for the run only
        base = home + "/.config";
    }
    ::mkdir(base.c_str(), 0700);
    // The mkdir results are not checked; a folder that already exists is fine, and a missing one
    // only makes Save fail.
    base += "/Dravik";
    ::mkdir(base.c_str(), 0700);
    return base + "/audiochip-" + backend + ".state";
}

void ValueStore::Open(const std::string& file) {
    file_ = file;
    values_.clear();
    if (file_.empty())
        return;
    std::ifstream in(file_);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        // Each kept line splits at its first tab, so values may hold tabs. Lines with no tab, with
        // an empty key or over 512 bytes are skipped, and a later duplicate key wins.
        if (tab == std::string::npos || tab == 0 || line.size() > 512)
            continue;
        values_[line.substr(0, tab)] = line.substr(tab + 1);
    }
}

std::optional<std::string> ValueStore::Get(const std::string& endpointKey,
                                           std::string_view name) const {
    auto it = values_.find(endpointKey + "/" + std::string(name));
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::optional<double> ValueStore::GetNumber(const std::string& endpointKey,
                                            std::string_view name) const {
    auto text = Get(endpointKey, name);
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    // The whole text must parse: "1.5x", infinity and NaN give no value.
    if (end != text->c_str() + text->size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void ValueStore::Put(const std::string& endpointKey, std::string_view name,
                     const std::string& value) {
    auto& slot = values_[endpointKey + "/" + std::string(name)];
    // An unchanged value writes nothing; any change rewrites the whole file.
    if (slot == value)
        return;
    slot = value;
    Save();
}

void ValueStore::Save() const {
    if (file_.empty())
        return;
    // The process id keeps concurrent writers' temporary files apart. Renaming over file_ replaces
    // it whole, so a failed write leaves the previous file in place.
    const std::string tmp = file_ + "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return;
        for (const auto& [k, v] : values_)
            out << k << '\t' << v << '\n';
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return;
        }
    }
    if (std::rename(tmp.c_str(), file_.c_str()) != 0)
        std::remove(tmp.c_str());
}

}  // namespace dravik::osconf
