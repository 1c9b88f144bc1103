// The mode lists of "default_light.json" and the palette window's swatch document.
#include <gtest/gtest.h>

#include "lighting/ColorOptions.h"
#include "lighting/LightModeList.h"
#include "lighting/ModeControlTable.h"
#include "platform/Folders.h"
#include "platform/JsonFile.h"
#include "support/TempDir.h"

using namespace dravik;
using namespace dravik::lighting;

namespace {

// The not-a-string name, the string "visible" and the non-integer value all fall back: the name to
// empty, visible to true, and the code to the entry's position. The bare string "not an object"
// still takes a slot, so it reads as name "", visible true, code 2.
TEST(LightModeListTest, WrongTypesReadAsDefaultsAndIndexPastTheListKeepsTheLastCode) {
    const Json::Value doc = platform::ParseJsonText(R"({
      "DefaultLightName": [
        [ {"LightName": "a", "visible": true, "value": 4},
          {"LightName": 7, "visible": "no", "value": "x"},
          "not an object",
          {"LightName": "d", "visible": false, "value": 9} ]
      ],
      "AreaLightName": [ [ {"LightName": "all"}, 5 ] ]
    })");
    // Model 0 picks the first inner array of DefaultLightName. areaNames comes from
    // AreaLightName's first array, where the non-object 5 reads as an empty name.
    const LightModeList l = ParseModeList(doc, 0);
    ASSERT_EQ(l.Size(), 4u);
    EXPECT_EQ(l.names, (std::vector<std::string>{"a", "", "", "d"}));
    EXPECT_EQ(l.visible, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(l.codes, (std::vector<int>{4, 1, 2, 9}));
    EXPECT_EQ(l.areaNames, (std::vector<std::string>{"all", ""}));
    // IndexOfCode searches codes for the value, so code 9 maps to index 3; a code not in the list
    // comes back unchanged.
    EXPECT_EQ(l.IndexOfCode(9), 3);
    EXPECT_EQ(l.IndexOfCode(55), 55);  // unknown code stays
    EXPECT_EQ(l.CodeOfIndex(1), 1);
    // An index past the end is clamped to the last entry, so index 12 gives codes[3] = 9, while -1
    // passes through unchanged.
    EXPECT_EQ(l.CodeOfIndex(12), 9);   // past the end: the last valid code
    EXPECT_EQ(l.CodeOfIndex(-1), -1);  // nothing selected
    // A model with no inner array and a root that is not an object both give an empty list rather
    // than an error.
    EXPECT_EQ(ParseModeList(doc, 1).Size(), 0u);
    EXPECT_EQ(ParseModeList(Json::Value(5), 0).Size(), 0u);
}

TEST(LightModeListTest, ShippedListsFitEveryKindsTableAndTheMouseCodesAreItsPositions) {
    const Json::Value doc =
        platform::ReadJsonFile(std::filesystem::path(DRAVIK_DEFAULT_DATA) / kModeListFile);
    ASSERT_TRUE(doc.isObject());
    // model index → kind: 0 keyboard, 1 mouse, 2 mouse pad, 3 headset
    const int kinds[4] = {1, 2, 3, 7};
    for (int model = 0; model < 4; ++model) {
        const LightModeList l = ParseModeList(doc, model);
        ASSERT_GT(l.Size(), 0u) << model;
        for (size_t i = 0; i < l.Size(); ++i) {
            EXPECT_FALSE(l.names[i].empty());
            EXPECT_NE(FindModeRow(kinds[model], static_cast<int>(i)), nullptr);
        }
    }
    // The eleven shipped mouse modes carry codes equal to their positions, 0 through 10.
    const LightModeList mouse = ParseModeList(doc, 1);
    EXPECT_EQ(mouse.Size(), 11u);
    for (size_t i = 0; i < mouse.Size(); ++i)
        EXPECT_EQ(mouse.codes[i], static_cast<int>(i));
}

TEST(LightModeListTest, AUserCopyThatParsesWinsOverTheShippedOne) {
    test::TempDir dir;
    EXPECT_EQ(ModeListPath(dir.Path()).filename(), kModeListFile);
    // With no user copy, the path resolves to a file of the same name in another folder; once a
    // copy is written into dir, the path resolves to that copy and LoadModeList reads its one
    // entry "u".
    EXPECT_NE(ModeListPath(dir.Path()).parent_path(), dir.Path());
    platform::WriteJsonFile(
        dir.Path() / kModeListFile,
        platform::ParseJsonText(R"({"DefaultLightName": [[{"LightName": "u"}]]})"));
    EXPECT_EQ(ModeListPath(dir.Path()), dir.Path() / kModeListFile);
    EXPECT_EQ(LoadModeList(dir.Path(), 0).names, std::vector<std::string>{"u"});
}

TEST(ColorOptionsTest, WrongTypesAndBadSelectionsReadAsDefaults) {
    // FromJson starts from base and overlays only the entries that read cleanly.
    const ColorOptions base = ColorOptions::Defaults();
    const Json::Value doc = platform::ParseJsonText(R"({"coloroptioninfo": {
      "palletDialogcoloroption": [ {"color": "FF102030"}, {"color": 5}, {"color": "zz"}, 3 ],
      "palletDialogcoloroption_selectitem": 25,
      "palletDialogcollectcoloroption": [ {"color": "FFABCDEF", "UserData": "1"},
                                          {"color": "FF000001", "UserData": ""},
                                          {"color": "FF000002", "UserData": 1} ],
      "palletDialogcollectcoloroption_selectitem": "2"
    }})");
    const ColorOptions o = ColorOptions::FromJson(doc, base);
    // Only the hex string is accepted: a numeric colour, the non-hex "zz" and the bare 3 each keep
    // base's swatch.
    EXPECT_EQ(o.preset[0], 0xFF102030u);
    EXPECT_EQ(o.preset[1], base.preset[1]);
    EXPECT_EQ(o.preset[2], base.preset[2]);
    EXPECT_EQ(o.preset[3], base.preset[3]);
    // Selections 25 and the string "2" are both rejected, so base's selections stay.
    EXPECT_EQ(o.presetSelected, base.presetSelected);
    // A collected swatch counts as filled only when UserData is the string "1"; an empty string
    // and the number 1 leave it unfilled.
    EXPECT_TRUE(o.filled[0]);
    EXPECT_EQ(o.collected[0], 0xFFABCDEFu);
    EXPECT_FALSE(o.filled[1]);
    EXPECT_FALSE(o.filled[2]);
    EXPECT_EQ(o.collectedSelected, base.collectedSelected);
    // A root that is not an object yields base's presets.
    EXPECT_EQ(ColorOptions::FromJson(Json::Value("x"), base).preset, base.preset);
}

TEST(ColorOptionsTest, SavesTheWholeDocumentWithAlphaFirstHexAndReadsItBack) {
    test::IsolatedXdg xdg;
    ColorOptions o = ColorOptions::Defaults();
    o.preset[4] = 0xFF00AB12;
    o.presetSelected = 4;
    o.collected[19] = 0xFF123456;
    o.filled[19] = true;
    o.collectedSelected = 19;
    // The save writes both arrays in full, 20 entries each, with colours as alpha-first hex such
    // as "FF00AB12" and filled swatches marked by UserData "1" (empty otherwise). Loading the file
    // returns the same colours, flags and selections.
    ASSERT_TRUE(SaveColorOptions(o));
    const Json::Value doc = platform::ReadJsonFile(UserColorOptionPath());
    const Json::Value& info = doc["coloroptioninfo"];
    EXPECT_EQ(info["palletDialogcoloroption"].size(), 20u);
    EXPECT_EQ(info["palletDialogcoloroption"][4]["color"].asString(), "FF00AB12");
    EXPECT_EQ(info["palletDialogcollectcoloroption"].size(), 20u);
    EXPECT_EQ(info["palletDialogcollectcoloroption"][19]["UserData"].asString(), "1");
    EXPECT_EQ(info["palletDialogcollectcoloroption"][0]["UserData"].asString(), "");
    const ColorOptions back = LoadColorOptions();
    EXPECT_EQ(back.preset, o.preset);
    EXPECT_EQ(back.collected, o.collected);
    EXPECT_EQ(back.filled, o.filled);
    EXPECT_EQ(back.presetSelected, 4);
    EXPECT_EQ(back.collectedSelected, 19);
}

}  // namespace
