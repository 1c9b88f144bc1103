// Small helpers both back ends share: the environment, lists, and the volume scale.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Backend.h"

namespace dravik::osconf {

// An unset variable and one set to the empty text both give an empty string, so callers treat both
// as no value.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Empty items are dropped: "a,,b," gives {"a", "b"}, and empty text gives an empty list.
std::vector<std::string> SplitList(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep))
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::optional<std::string> VolumeRangeText(const std::string& name) {
    if (name == "GetMaxVol" || name == "GetAAMaxVol")
        return NumberText(0.0, ValueForm::Float);
    if (name == "GetMinVol" || name == "GetAAMinVol")
        return NumberText(ScalarToDb(0), ValueForm::Float);
    if (name == "GetVolStep" || name == "GetAAVolStep")
        return NumberText(0.5, ValueForm::Float);
    return std::nullopt;
}

// At or below 0.001 the result is the −60 dB floor, which also keeps log10 away from zero and
// negatives; 0.5 gives about −6.02 dB.
double ScalarToDb(double scalar) {
    if (scalar <= 0.001)
        return -60.0;
    return std::max(-60.0, 20.0 * std::log10(scalar));
}

// Positive dB is capped at full scale 1.0; −6 dB gives about 0.501.
double DbToScalar(double db) {
    if (db <= -60.0)
        return 0.0;
    return std::min(1.0, std::pow(10.0, db / 20.0));
}

}  // namespace dravik::osconf
