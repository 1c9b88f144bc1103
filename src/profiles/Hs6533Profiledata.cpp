/*
 * Maps headset settings, equaliser curves and custom equaliser names to and from the profile
 * document. ReadHeadsetSettings and WriteHeadsetSettings copy eight integers of "SystemSetStages"
 * and cache them in settings_. The curve functions address arrays of ten-band curves: presets
 * under "EQHzValueInfo" indexed by equaliser type, and custom slots under "CustomEQHzValueInfo".
 * Curve reads can add missing entries to the document, so they work on the mutable document.
 * Writes touch only the keys named and leave the rest of the document as it was.
 */
#include "profiles/Hs6533Profiledata.h"

#include "profiles/JsonFields.h"

namespace dravik {

using doc::ArrayElement;
using doc::Int32Of;
using doc::IntValue;
using doc::Member;
using doc::ObjectMember;

namespace {

// Index of the preset curve an equaliser type uses; -1 for the custom type.
int PresetIndex(int eqType) {
    // The custom type has no preset curve. Zero, negative types and types above the custom type
    // fall back to preset 1: eqType -3 reads curve 1, while eqType 2 reads curve 2.
    if (eqType == CHs6533Profiledata::kCustomEqType)
        return -1;
    if (eqType <= 0 || eqType > CHs6533Profiledata::kCustomEqType)
        return 1;
    return eqType;
}

// Reads ten bands from element `index` of a curve table; a missing table, element or band is
// written there as a zero band first, so the document always holds ten bands per curve read.
std::vector<int> ReadCurve(Json::Value& table, int index) {
    std::vector<int> values(CHs6533Profiledata::kEqBands, 0);
    Json::Value& curve = ArrayElement(table, static_cast<Json::ArrayIndex>(index));
    // A non-array element is replaced by an empty array so that the band loop can fill it.
    if (!curve.isArray())
        curve = Json::Value(Json::arrayValue);
    for (int i = 0; i < CHs6533Profiledata::kEqBands; ++i) {
        const auto at = static_cast<Json::ArrayIndex>(i);
        // Only bands past the end of the curve are created; an existing band is read as it stands.
        if (at >= curve.size())
            ObjectMember(ArrayElement(curve, at), "value") = IntValue(0);
        values[static_cast<size_t>(i)] = Int32Of(Member(curve[at], "value"));
    }
    return values;
}

// At most kEqBands values are written. Extra values are ignored, and a shorter vector leaves the
// later bands as they were.
void WriteCurve(Json::Value& table, int index, const std::vector<int>& values) {
    Json::Value& curve = ArrayElement(table, static_cast<Json::ArrayIndex>(index));
    for (size_t i = 0; i < values.size() && i < static_cast<size_t>(CHs6533Profiledata::kEqBands);
         ++i)
        ObjectMember(ArrayElement(curve, static_cast<Json::ArrayIndex>(i)), "value") =
            IntValue(values[i]);
}

}  // namespace

HeadsetSystemSettings CHs6533Profiledata::ReadHeadsetSettings() {
    const Json::Value& section = Member(Document(), "SystemSetStages");
    HeadsetSystemSettings s;
    s.magicEnable = Int32Of(Member(section, "MagicEnable"));
    s.magicType = Int32Of(Member(section, "MagicType"));
    s.eqType = Int32Of(Member(section, "EqType"));
    // Keys are matched exactly as spelled, including "CustomEqSeletIndex" and "MicMoniterSelect";
    // the write side uses the same strings.
    s.customEqSelectIndex = Int32Of(Member(section, "CustomEqSeletIndex"));
    s.micInSelect = Int32Of(Member(section, "MicInSelect"));
    s.micInValue = Int32Of(Member(section, "MicInValue"));
    s.micMonitorSelect = Int32Of(Member(section, "MicMoniterSelect"));
    s.micMonitorValue = Int32Of(Member(section, "MicMoniterValue"));
    // The cache is replaced with what was just read, including fields that read from absent keys.
    settings_ = s;
    return settings_;
}

void CHs6533Profiledata::WriteHeadsetSettings(const HeadsetSystemSettings& s) {
    settings_ = s;
    Json::Value& section = ObjectMember(MutableDocument(), "SystemSetStages");
    ObjectMember(section, "MagicEnable") = IntValue(s.magicEnable);
    ObjectMember(section, "MagicType") = IntValue(s.magicType);
    ObjectMember(section, "EqType") = IntValue(s.eqType);
    ObjectMember(section, "CustomEqSeletIndex") = IntValue(s.customEqSelectIndex);
    ObjectMember(section, "MicInSelect") = IntValue(s.micInSelect);
    ObjectMember(section, "MicInValue") = IntValue(s.micInValue);
    ObjectMember(section, "MicMoniterSelect") = IntValue(s.micMonitorSelect);
    ObjectMember(section, "MicMoniterValue") = IntValue(s.micMonitorValue);
}

std::vector<int> CHs6533Profiledata::ReadEqCurve(int eqType) {
    int index = PresetIndex(eqType);
    // The custom type yields an empty vector; custom curves are read by slot through
    // ReadCustomEqCurve.
    if (index < 0)
        return {};
    return ReadCurve(ObjectMember(MutableDocument(), "EQHzValueInfo"), index);
}

void CHs6533Profiledata::WriteEqCurve(int eqType, const std::vector<int>& values) {
    int index = PresetIndex(eqType);
    if (index < 0)
        return;
    WriteCurve(ObjectMember(MutableDocument(), "EQHzValueInfo"), index, values);
}

std::vector<std::string> CHs6533Profiledata::ReadCustomEqNames() {
    std::vector<std::string> names;
    const Json::Value& list = Member(Document(), "CustomEQNameInfo");
    // A missing or non-array section gives no names; otherwise there is one name per array entry,
    // in order.
    if (!list.isArray())
        return names;
    names.reserve(list.size());
    for (const Json::Value& entry : list)
        names.push_back(doc::TextOf(Member(entry, "Name")));
    return names;
}

// The whole name array is replaced, so stored names beyond the given vector are dropped.
void CHs6533Profiledata::WriteCustomEqNames(const std::vector<std::string>& names) {
    Json::Value list(Json::arrayValue);
    for (const std::string& name : names)
        list.append(Json::Value(Json::objectValue))["Name"] = name;
    ObjectMember(MutableDocument(), "CustomEQNameInfo") = std::move(list);
}

std::vector<int> CHs6533Profiledata::ReadCustomEqCurve(int slot) {
    // An out-of-range slot reads as a zero curve without touching the document, and an
    // out-of-range write is ignored.
    if (slot < 0 || slot >= kMaxCustomEqSlots)
        return std::vector<int>(kEqBands, 0);
    return ReadCurve(ObjectMember(MutableDocument(), "CustomEQHzValueInfo"), slot);
}

void CHs6533Profiledata::WriteCustomEqCurve(int slot, const std::vector<int>& values) {
    if (slot < 0 || slot >= kMaxCustomEqSlots)
        return;
    WriteCurve(ObjectMember(MutableDocument(), "CustomEQHzValueInfo"), slot, values);
}

}  // namespace dravik
