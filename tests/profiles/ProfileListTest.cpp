// The profile list against files in a temporary folder: names, limits, identifiers, the list
// file's repair, and import/export.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profiles/JsonFields.h"
#include "profiles/MouseProfiledata.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileTransfer.h"

namespace dravik {
namespace {

using test::Parse;
using test::Slurp;
using test::Spit;

// Creates a user folder and a default.Json with one Device entry and a three-entry KeyList, and
// points the list at both without loading it.
class ProfileListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_ / "user");
        Spit(dir_ / "default.Json", R"({"Device":[{"Light":1}],"KeyList":[
            {"Assignment":1,"DefaultAssignment":1},{"Assignment":2,"DefaultAssignment":2},
            {"Assignment":3,"DefaultAssignment":3}]})");
        list_.SetFolders(Folder(), dir_ / "default.Json");
    }
    std::filesystem::path Folder() const { return dir_ / "user"; }
    Json::Value ListFile() const { return platform::ReadJsonFile(Folder() / kProfileListFile); }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& e : list_.Entries())
            n.push_back(e.name);
        return n;
    }
    Json::Value Document(int i) const { return platform::ReadJsonFile(list_.DocumentPath(i)); }
    // Writes a list file with these names, ids and selection. A document with an empty Device
    // entry is created only for ids that pass IsProfileId, so malformed ids have no file.
    void WriteList(const std::vector<std::pair<std::string, std::string>>& entries, int select) {
        Json::Value l;
        for (const auto& [name, id] : entries) {
            Json::Value e;
            e["profilename"] = name;
            e["profileUUID"] = id;
            l["profilelist"].append(e);
            if (IsProfileId(id))
                platform::WriteJsonFile(Folder() / (id + ".Json"), Parse(R"({"Device":[{}]})"));
        }
        l["profileselect"] = select;
        platform::WriteJsonFile(Folder() / kProfileListFile, l);
    }
    // Counts everything in the user folder, the list file included, to notice documents left
    // behind.
    size_t FilesIn() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(Folder()))
            ++n;
        return n;
    }

    test::TempDir dir_;
    ProfileList list_;
};

// With no list file and no documents, Load creates Profile1 from the default document and writes
// both that document and a list file with selection 0.
TEST_F(ProfileListTest, FirstStartMakesOneProfileFromTheDefaultDocument) {
    const auto r = list_.Load();
    EXPECT_EQ(r.state, ProfileList::LoadState::Created);
    ASSERT_EQ(list_.Count(), 1);
    EXPECT_EQ(list_.Entries()[0].name, "Profile1");
    EXPECT_TRUE(IsProfileId(list_.SelectedId()));
    const Json::Value d = Document(0);
    EXPECT_EQ(d["profilename"].asString(), "Profile1");
    EXPECT_EQ(d["profileUUID"].asString(), list_.SelectedId());
    EXPECT_EQ(d["Device"][0]["Light"].asInt(), 1);
    const Json::Value l = ListFile();
    EXPECT_EQ(l["profileselect"].asInt(), 0);
    EXPECT_EQ(l["profilelist"][0]["profileislink"].asInt(), 0);
    EXPECT_EQ(l["profilelist"][0]["profilelinkmame"].asString(), "");
}

// A failed write of ProfileList.ini was silent; rename and add looked successful and
// were gone after a restart. Now each operation says so and leaves the list as the disk has it.
TEST_F(ProfileListTest, FailedListWritesChangeNothingAndSaySo) {
    // Add returns 0 on success. The checks below show kProfileWriteFailed for a failed write, and
    // 1 when the list is at its limit.
    list_.Load();
    ASSERT_EQ(list_.Add(), 0);
    ASSERT_EQ(list_.Count(), 2);
    // The list file cannot be replaced: a folder has its name (a full disk or a read-only
    // folder fail the same way, but not for root).
    std::filesystem::remove(Folder() / kProfileListFile);
    std::filesystem::create_directories(Folder() / kProfileListFile / "in-the-way");
    const size_t files = FilesIn();
    const std::vector<std::string> names = Names();

    // Add, Copy and Import all need the list file written, and when that fails they leave no new
    // document behind.
    EXPECT_EQ(list_.Add(), kProfileWriteFailed);
    EXPECT_EQ(list_.Copy(), kProfileWriteFailed);
    EXPECT_EQ(list_.Import(Parse(R"({"Device":[{}]})"), "imported"), kProfileWriteFailed);
    EXPECT_EQ(list_.Count(), 2);
    EXPECT_EQ(FilesIn(), files) << "a document without a list entry was left";

    // Select writes the list too; when that write fails, the selection stays at 0.
    list_.Select(1);
    EXPECT_EQ(list_.Selected(), 0) << "the selection the disk does not have";
    // A failed Rename leaves both the list names and the document's profilename as they were.
    EXPECT_EQ(list_.Rename("renamed"), kProfileWriteFailed);
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(Document(0)["profilename"].asString(), names[0]);
    // Delete reports through a bool, and when it fails the document is kept.
    EXPECT_FALSE(list_.Delete());
    EXPECT_EQ(list_.Count(), 2);
    EXPECT_TRUE(std::filesystem::exists(list_.DocumentPath(0)));
    EXPECT_EQ(Names(), names);

    // The way clear again: the operations work and what is in memory is on the disk.
    std::filesystem::remove_all(Folder() / kProfileListFile);
    // Rename returns 1 on success; reloading into a fresh ProfileList proves the changes reached
    // the disk.
    EXPECT_EQ(list_.Rename("renamed"), 1);
    EXPECT_EQ(list_.Add(), 0);
    ProfileList again;
    again.SetFolders(Folder(), dir_ / "default.Json");
    again.Load();
    ASSERT_EQ(again.Count(), 3);
    EXPECT_EQ(again.Entries()[0].name, "renamed");
}

// Reset and Rename write the selected document first; when that write fails, neither the list in
// memory nor the list on disk takes the new name.
TEST_F(ProfileListTest, AFailedDocumentWriteLeavesNoListEntry) {
    list_.Load();
    // Reset and rename write the selected document: a folder in its place makes that fail.
    const auto doc = list_.DocumentPath(0);
    std::filesystem::remove(doc);
    std::filesystem::create_directories(doc / "in-the-way");
    EXPECT_FALSE(list_.Reset());
    EXPECT_EQ(list_.Rename("other"), kProfileWriteFailed);
    EXPECT_EQ(list_.Entries()[0].name, "Profile1");
    EXPECT_EQ(ListFile()["profilelist"][0]["profilename"].asString(), "Profile1");
}

TEST_F(ProfileListTest, ListOperations) {
    // The second Load reads the four-entry list written in between and replaces what the first
    // Load read.
    WriteList({{"Profile1", "2021_03_04_05_06_07_089"}, {"Game", "2021_03_04_05_06_07_090"}}, 1);
    list_.Load();
    // Generated names skip every name taken in any case.
    WriteList({{"Profile1", "2021_03_04_05_06_07_089"},
               {"profile2", "2021_03_04_05_06_07_090"},
               {"Game", "2021_03_04_05_06_07_091"},
               {"Game copy", "2021_03_04_05_06_07_092"}},
              2);
    list_.Load();
    // Profile1 and profile2 are taken in some case, so Add uses the number 3; the expected
    // spelling is profile3.
    ASSERT_EQ(list_.Add(), 0);
    EXPECT_EQ(list_.Entries().back().name, "profile3");
    EXPECT_EQ(list_.Selected(), 2) << "adding leaves the selection alone";
    // The selected entry is Game. "Game copy" is taken, so another " copy" is added, giving "Game
    // copy copy".
    ASSERT_EQ(list_.Copy(), 0);
    EXPECT_EQ(list_.Entries().back().name, "Game copy copy");
    EXPECT_EQ(Document(list_.Count() - 1)["profilename"].asString(), "Game copy copy");
    // Identifiers made in one burst are all different files.
    std::set<std::string> ids;
    for (const auto& e : list_.Entries())
        ids.insert(e.id);
    EXPECT_EQ(ids.size(), list_.Entries().size());
    // Rename: empty, duplicate in other case, own name, success.
    EXPECT_EQ(list_.Rename("   "), 2);
    EXPECT_EQ(list_.Rename("PROFILE1"), 0);
    EXPECT_EQ(list_.Rename("GAME"), 1) << "its own name in another case is no duplicate";
    EXPECT_EQ(list_.Rename("Shooter"), 1);
    EXPECT_EQ(ListFile()["profilelist"][2]["profilename"].asString(), "Shooter");
    EXPECT_EQ(Document(2)["profilename"].asString(), "Shooter");
    // Delete the selected profile: the previous one is selected, its document is gone.
    const auto gone = list_.DocumentPath(2);
    list_.Delete();
    EXPECT_FALSE(std::filesystem::exists(gone));
    // Entry 2 was selected, so index 1 becomes selected, and the list file agrees.
    EXPECT_EQ(list_.Selected(), 1);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Profile1", "profile2", "Game copy", "profile3",
                                                 "Game copy copy"}));
    // Deleting the first selects the new first.
    list_.Select(0);
    list_.Delete();
    EXPECT_EQ(list_.Selected(), 0);
    EXPECT_EQ(list_.Entries()[0].name, "profile2");
}

// Delete does nothing on a one-entry list: the entry and its document stay.
TEST_F(ProfileListTest, TheOnlyProfileIsNotDeleted) {
    list_.Load();
    const auto path = list_.DocumentPath(0);
    list_.Delete();
    EXPECT_EQ(list_.Count(), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
}

// At kMaxProfiles, Add, Copy and Import each return 1 and write no file.
TEST_F(ProfileListTest, FiftyProfilesAtMost) {
    list_.Load();
    while (list_.Count() < kMaxProfiles)
        ASSERT_EQ(list_.Add(), 0);
    const size_t files = FilesIn();
    EXPECT_EQ(list_.Add(), 1);
    EXPECT_EQ(list_.Copy(), 1);
    EXPECT_EQ(list_.Import(Parse(R"({"profilename":"x","profileUUID":"y"})"), "x"), 1);
    EXPECT_EQ(list_.Count(), kMaxProfiles);
    EXPECT_EQ(FilesIn(), files);
}

// Reset rebuilds the document from the default, keeping its name and id and dropping members such
// as CustomEQNameInfo. A list set up with kHeadsetKind on the same folder keeps that member.
TEST_F(ProfileListTest, ResetRewritesFromTheDefaultKeepingNameAndIdentifier) {
    list_.Load();
    list_.Rename("Mine");
    platform::WriteJsonFile(list_.DocumentPath(0),
                            Parse(R"({"Device":[{"Light":9,"CustomEQNameInfo":["a"]}]})"));
    list_.Reset();
    Json::Value d = Document(0);
    EXPECT_EQ(d["Device"][0]["Light"].asInt(), 1);
    EXPECT_EQ(d["profilename"].asString(), "Mine");
    EXPECT_EQ(d["profileUUID"].asString(), list_.SelectedId());
    EXPECT_FALSE(d["Device"][0].isMember("CustomEQNameInfo"));
    // The headset keeps its custom equaliser.
    ProfileList headset;
    headset.SetFolders(Folder(), dir_ / "default.Json", kHeadsetKind);
    headset.Load();
    platform::WriteJsonFile(headset.DocumentPath(0),
                            Parse(R"({"Device":[{"Light":9,"CustomEQNameInfo":["a"]}]})"));
    headset.Reset();
    d = platform::ReadJsonFile(headset.DocumentPath(0));
    EXPECT_EQ(d["Device"][0]["Light"].asInt(), 1);
    EXPECT_EQ(d["Device"][0]["CustomEQNameInfo"][0].asString(), "a");
}

// With two entries, a stored selection of 7 becomes 1, the last index, and -3 becomes 0. The list
// is read, not rebuilt.
TEST_F(ProfileListTest, SelectionOutOfRangeIsClamped) {
    for (int stored : {7, -3}) {
        WriteList({{"A", "2021_03_04_05_06_07_089"}, {"B", "2021_03_04_05_06_07_090"}}, stored);
        const auto r = list_.Load();
        EXPECT_EQ(r.state, ProfileList::LoadState::Read);
        EXPECT_EQ(list_.Count(), 2) << "looking up the selection adds nothing";
        EXPECT_EQ(list_.Selected(), stored > 0 ? 1 : 0);
    }
}

// A list file that does not parse is kept under another name, and the list is rebuilt from the
// documents. A document's profilename is used when present; otherwise its id becomes the name.
TEST_F(ProfileListTest, UnreadableListIsKeptAsideAndRebuiltFromTheDocuments) {
    WriteList({{"A", "2021_03_04_05_06_07_089"}, {"B", "2021_03_04_05_06_07_090"}}, 1);
    platform::WriteJsonFile(Folder() / "2021_03_04_05_06_07_089.Json",
                            Parse(R"({"profilename":"Alpha"})"));
    Spit(Folder() / kProfileListFile, "{\"profilelist\": [ broken");
    const auto r = list_.Load();
    EXPECT_EQ(r.state, ProfileList::LoadState::Rebuilt);
    ASSERT_FALSE(r.setAside.empty());
    EXPECT_EQ(Slurp(r.setAside), "{\"profilelist\": [ broken");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "2021_03_04_05_06_07_090"}));
    // Adding afterwards keeps both.
    list_.Add();
    EXPECT_EQ(ListFile()["profilelist"].size(), 3u);
}

// With no list file but a document present, Load rebuilds the list from it instead of creating
// Profile1. There was no list file, so nothing is set aside.
TEST_F(ProfileListTest, AbsentListWithDocumentsIsRebuiltNotReplaced) {
    platform::WriteJsonFile(Folder() / "2021_03_04_05_06_07_089.Json",
                            Parse(R"({"profilename":"Kept"})"));
    const auto r = list_.Load();
    EXPECT_EQ(r.state, ProfileList::LoadState::Rebuilt);
    EXPECT_TRUE(r.setAside.empty());
    EXPECT_EQ(Names(), std::vector<std::string>{"Kept"});
}

// A list of more than fifty entries is set aside and cut to fifty; the selected profile stays
// selected when it is among them, the first one is selected when it was cut off.
TEST_F(ProfileListTest, ACutListKeepsTheSelectionWhenItIsAmongTheFifty) {
    // 55 entries with ids ending _000 to _054, and WriteList creates a document for each.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 55; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "2021_03_04_05_06_07_%03d", i);
        entries.emplace_back("P" + std::to_string(i), id);
    }
    // Selection 12 is within the first fifty and stays; 52 was cut off and falls to 0. The cut
    // list is written back, so profileselect on disk matches.
    for (auto [select, expected] : {std::pair{12, 12}, std::pair{52, 0}}) {
        SCOPED_TRACE(select);
        WriteList(entries, select);
        const auto r = list_.Load();
        EXPECT_EQ(r.state, ProfileList::LoadState::Rebuilt);
        EXPECT_FALSE(r.setAside.empty());
        EXPECT_EQ(list_.Count(), kMaxProfiles);
        EXPECT_EQ(list_.Selected(), expected);
        EXPECT_EQ(ListFile()["profileselect"].asInt(), expected);
    }
}

// Three entries are dropped: a path as id, a duplicate of A's id and an empty id. The list as it
// was is kept aside, and the written list holds only A.
TEST_F(ProfileListTest, EntriesWhoseIdentifierIsNoFileNameAreRefused) {
    WriteList({{"A", "2021_03_04_05_06_07_089"},
               {"Evil", "../../escape"},
               {"Dup", "2021_03_04_05_06_07_089"},
               {"Empty", ""}},
              0);
    const auto r = list_.Load();
    EXPECT_EQ(r.dropped, 3);
    EXPECT_FALSE(r.setAside.empty()) << "the list as it was is kept";
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});
    EXPECT_EQ(ListFile()["profilelist"].size(), 1u);
}

// Ids are underscore-separated digit groups. The cases shown accept four- and five-digit years.
// They reject a last group of two or four digits, a dash, a path prefix, a letter and a missing
// year.
TEST(ProfileIdTest, PatternAndUniqueness) {
    for (const char* good : {"2021_03_04_05_06_07_089", "99999_12_31_23_59_59_999"})
        EXPECT_TRUE(IsProfileId(good)) << good;
    for (const char* bad : {"", "default", "2021_03_04_05_06_07_89", "2021_03_04_05_06_07_0890",
                            "2021-03-04_05_06_07_089", "../2021_03_04_05_06_07_089",
                            "2021_03_04_05_06_07_08a", "_03_04_05_06_07_089"})
        EXPECT_FALSE(IsProfileId(bad)) << bad;
    test::TempDir dir;
    std::vector<std::string> ids;
    // Each call is given the ids made so far, so 200 ids made in one burst never collide; sorting
    // and then unique finds no duplicate.
    for (int i = 0; i < 200; ++i) {
        ids.push_back(NewProfileId(dir.Path(), ids));
        ASSERT_TRUE(IsProfileId(ids.back())) << ids.back();
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    // An existing file is skipped too.
    const std::string next = NewProfileId(dir.Path());
    test::Spit(dir.Path() / (next + ".Json"), "{}");
    EXPECT_NE(NewProfileId(dir.Path()), next);
}

// Typed names are limited to 16 GBK bytes, with each CJK character counting two. Spaces and
// characters such as / = % are forbidden.
TEST(ProfileNameTest, TypedNamesAndShownNames) {
    struct Case {
        const char* name;
        TypedNameCheck expected;
    } cases[] = {
        {"", TypedNameCheck::Empty},
        {"Sixteen_bytes_ok", TypedNameCheck::Ok},
        {"Seventeen_bytes_x", TypedNameCheck::TooLong},
        {"游戏配置文件一二三四", TypedNameCheck::TooLong},  // ten CJK characters: 20 bytes
        {"游戏配置文件一二", TypedNameCheck::Ok},           // eight: 16 bytes
        {"游戏配置文件一a", TypedNameCheck::Ok},            // 14 + 1
        {"游戏配置文件一二a", TypedNameCheck::TooLong},     // 16 + 1
        {"my game", TypedNameCheck::Forbidden},
        {"a/b", TypedNameCheck::Forbidden},
        {"a=b", TypedNameCheck::Forbidden},
        {"50%", TypedNameCheck::Forbidden},
        {"ok-name_1", TypedNameCheck::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckTypedName(c.name), c.expected) << c.name;
    EXPECT_EQ(GbkByteCount("é"), 2u);           // in GBK
    EXPECT_EQ(GbkByteCount("\U0001F600"), 1u);  // not in GBK: one '?'
    // Each invalid UTF-8 byte is shown as U+FFFD (EF BF BD). 0xFF and a truncated 0xC3 give two of
    // them, and the encoded surrogate ED A0 80 gives three.
    EXPECT_EQ(ShownProfileName("ok\xff\xc3("), "ok\xEF\xBF\xBD\xEF\xBF\xBD(");
    EXPECT_EQ(ShownProfileName("\xed\xa0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(ShownProfileName("游戏"), "游戏");
}

// Out-of-range values of an imported profile reached the device (mode 11 of 10,
// brightness 7, speed 9, red 300, DPI codes -5 and 2^40, colour 999, enable flag 7, active stage
// 250 of 7). Every value is brought into its range at import, and the import says so.
TEST_F(ProfileListTest, ImportedValuesAreBroughtIntoTheirRanges) {
    Spit(dir_ / "in.json", R"({"profilename":"p","profileUUID":"2024_01_01_00_00_00_000",
        "Device":[{"LightInfo":{"SelectItem":11,"Light":7,"Speed":9,"Red":300,"Green":-1,
                                "Blue":12,"MultiColor":5,"OldLedmode":40},
                   "AudioLightInfo":{"BkColorR":999,"7ColorFlags":3},
                   "DPIStages":{"StageActive":250,"StageDPIs":[
                       {"StageActive":7,"StageXY":0,"StageDPIX":-5,"StageDPIY":1099511627776,
                        "StageColorR":999,"StageColorG":"x","StageColorB":3},
                       {"StageActive":1,"StageXY":1,"StageDPIX":60,"StageDPIY":61,
                        "StageColorR":1,"StageColorG":2,"StageColorB":3}]}}]})");
    // dpiCode maps a stored DPI value to an allowed code. Here it only lowers values above 139,
    // yet -5 still reads back as 0.
    ImportLimits limits;
    limits.lightModes = 10;
    limits.dpiCode = [](int64_t v) { return std::min<int64_t>(v, 139); };  // codes 0..139
    const ImportedProfile in = ReadImportDocument(dir_ / "in.json", dir_ / "default.Json", limits);
    ASSERT_EQ(in.refusal, ImportRefusal::None);
    const Json::Value& d = in.document["Device"][0];
    const Json::Value& light = d["LightInfo"];
    // Mode 11 with 10 modes becomes 9, the last index, and OldLedmode 40 also becomes 9. Light 7
    // and Speed 9 become 4. Colours clamp to 0..255, and a colour that is not a number reads as 0.
    EXPECT_EQ(light["SelectItem"].asInt(), 9);
    EXPECT_EQ(light["OldLedmode"].asInt(), 9);
    EXPECT_EQ(light["Light"].asInt(), 4);
    EXPECT_EQ(light["Speed"].asInt(), 4);
    EXPECT_EQ(light["Red"].asInt(), 255);
    EXPECT_EQ(light["Green"].asInt(), 0);
    EXPECT_EQ(light["Blue"].asInt(), 12);
    EXPECT_EQ(light["MultiColor"].asInt(), 1);
    EXPECT_EQ(d["AudioLightInfo"]["BkColorR"].asInt(), 255);
    EXPECT_EQ(d["AudioLightInfo"]["7ColorFlags"].asInt(), 1);
    const Json::Value& dpi = d["DPIStages"];
    // The top StageActive of 250 becomes 6, and the first stage's flag of 7 becomes 1.
    EXPECT_EQ(dpi["StageActive"].asInt(), 6);
    const Json::Value& s0 = dpi["StageDPIs"][0];
    EXPECT_EQ(s0["StageActive"].asInt(), 1);
    EXPECT_EQ(s0["StageDPIX"].asInt(), 0);
    EXPECT_EQ(s0["StageDPIY"].asInt(), 139);
    EXPECT_EQ(s0["StageColorR"].asInt(), 255);
    EXPECT_EQ(s0["StageColorG"].asInt(), 0);
    EXPECT_EQ(s0["StageColorB"].asInt(), 3);
    const Json::Value& s1 = dpi["StageDPIs"][1];
    EXPECT_EQ(s1["StageDPIX"].asInt(), 60);
    EXPECT_EQ(s1["StageDPIY"].asInt(), 61);
    // Fifteen corrections were made: seven in LightInfo, two in AudioLightInfo, the top
    // StageActive, and five in the first stage. Blue, StageXY, StageColorB and the second stage
    // were already in range.
    EXPECT_EQ(in.corrected, 15);
    // A file within its ranges is taken as it is.
    Json::Value clean = in.document;
    // A second pass over a corrected document changes nothing.
    EXPECT_EQ(CorrectProfileRanges(clean, limits), 0);
    EXPECT_EQ(clean, in.document);
}

// A repaired (broken -> default) profile lost "profilename" and "profileUUID", so its
// export could not be imported back.
TEST_F(ProfileListTest, ARepairedProfileKeepsItsNameAndIdentifier) {
    // The repair through CMouseProfiledata keeps profilename and profileUUID beside the default
    // Device entry, so the export can be imported back.
    list_.Load();
    ASSERT_EQ(list_.Rename("game"), 1);
    const auto path = list_.DocumentPath(0);
    Spit(path, "{ broken");
    CMouseProfiledata data;
    data.SetDefaultPath(dir_ / "default.Json");
    data.LoadProfile(path);
    const Json::Value repaired = platform::ReadJsonFile(path);
    EXPECT_EQ(repaired["profilename"].asString(), "game");
    EXPECT_EQ(repaired["profileUUID"].asString(), list_.SelectedId());
    EXPECT_EQ(repaired["Device"][0]["Light"].asInt(), 1);
    // Its export imports back.
    ASSERT_EQ(ExportProfileDocument(path, dir_ / "out.json"), ExportResult::Written);
    EXPECT_EQ(ReadImportDocument(dir_ / "out.json", dir_ / "default.Json").refusal,
              ImportRefusal::None);
}

// Refused imports write nothing: the file count and the list text are compared before and after.
TEST_F(ProfileListTest, ImportNamesAndRefusedFiles) {
    list_.Load();
    list_.Rename("game");
    // This import takes the name "game(1)", so a later import based on "game" finds both "game"
    // and "game(1)" taken.
    list_.Import(Parse(R"({"profilename":"x","profileUUID":"y"})"), "game(1)");
    const size_t files = FilesIn();
    const std::string listBefore = Slurp(Folder() / kProfileListFile);
    struct Refused {
        const char* text;
        ImportRefusal why;
    } refused[] = {
        {"not json", ImportRefusal::Unreadable},
        {"[1,2]", ImportRefusal::NotObject},
        {R"({"profilename":"a"})", ImportRefusal::NoProfileNames},
        {R"({"profilename":5,"profileUUID":"u"})", ImportRefusal::NoProfileNames},
        {R"({"profilename":"a","profileUUID":null})", ImportRefusal::NoProfileNames},
    };
    for (const auto& c : refused) {
        Spit(dir_ / "in.json", c.text);
        EXPECT_EQ(ReadImportDocument(dir_ / "in.json", dir_ / "default.Json").refusal, c.why)
            << c.text;
    }
    // Too large: refused unread.
    Spit(dir_ / "big.json", "{\"profilename\":\"a\",\"profileUUID\":\"b\",\"pad\":\"" +
                                std::string(kMaxImportBytes, 'x') + "\"}");
    EXPECT_EQ(ReadImportDocument(dir_ / "big.json", dir_ / "default.Json").refusal,
              ImportRefusal::Unreadable);
    EXPECT_EQ(ReadImportDocument(dir_ / "missing.json", dir_ / "default.Json").refusal,
              ImportRefusal::Unreadable);
    EXPECT_EQ(FilesIn(), files);
    EXPECT_EQ(Slurp(Folder() / kProfileListFile), listBefore);

    // Accepted: a short key list is padded from the default, a bad entry replaced.
    Spit(dir_ / "game.json", R"({"profilename":"Theirs","profileUUID":"../../x",
        "Device":[{"Light":7}],"KeyList":[{"Assignment":9},"junk"]})");
    ImportedProfile in = ReadImportDocument(dir_ / "game.json", dir_ / "default.Json");
    ASSERT_EQ(in.refusal, ImportRefusal::None);
    // baseName comes from the file name game.json, not from profilename.
    EXPECT_EQ(in.baseName, "game");
    ASSERT_EQ(list_.Import(in.document, in.baseName), 0);
    // With "game" and "game(1)" taken, the expected name is "game(1)(2)".
    EXPECT_EQ(list_.Entries().back().name, "game(1)(2)");
    const Json::Value d = Document(list_.Count() - 1);
    // The imported id "../../x" is replaced by a new valid id, the same one the list entry holds.
    EXPECT_EQ(d["profileUUID"].asString(), list_.Entries().back().id);
    EXPECT_TRUE(IsProfileId(d["profileUUID"].asString()));
    EXPECT_EQ(d["Device"][0]["Light"].asInt(), 7);
    // The two-entry KeyList is padded to the default's three. The entry holding only Assignment 9
    // gets DefaultAssignment 1 from the default, and "junk" is replaced by the default's second
    // entry.
    ASSERT_EQ(d["KeyList"].size(), 3u);
    EXPECT_EQ(d["KeyList"][0]["Assignment"].asInt(), 9);
    EXPECT_EQ(d["KeyList"][0]["DefaultAssignment"].asInt(), 1);
    EXPECT_EQ(d["KeyList"][1]["Assignment"].asInt(), 2);
    EXPECT_EQ(d["KeyList"][2]["Assignment"].asInt(), 3);
    // A long key list is cut.
    Spit(dir_ / "long.json", R"({"profilename":"a","profileUUID":"b","KeyList":[
        {"Assignment":5},{"Assignment":5},{"Assignment":5},{"Assignment":5},{"Assignment":5}]})");
    in = ReadImportDocument(dir_ / "long.json", dir_ / "default.Json");
    // Five keys are cut down to the default's three.
    EXPECT_EQ(in.document["KeyList"].size(), 3u);
}

// Export copies the document byte for byte. WithExportExtension adds .json only when the name has
// no .json extension, and upper case counts.
TEST_F(ProfileListTest, ExportRoundTrip) {
    list_.Load();
    list_.Rename("Mine");
    const auto source = list_.DocumentPath(0);
    const std::string stored = Slurp(source);
    EXPECT_EQ(WithExportExtension(dir_ / "out"), dir_ / "out.json");
    EXPECT_EQ(WithExportExtension(dir_ / "out.JSON"), dir_ / "out.JSON");
    EXPECT_EQ(ExportProfileDocument(source, dir_ / "out.json"), ExportResult::Written);
    EXPECT_EQ(Slurp(dir_ / "out.json"), stored);
    // Onto its own source, also through another spelling of the path: refused, source intact.
    EXPECT_EQ(ExportProfileDocument(source, source), ExportResult::SameFile);
    EXPECT_EQ(ExportProfileDocument(source, Folder() / "." / source.filename()),
              ExportResult::SameFile);
    EXPECT_EQ(Slurp(source), stored);
    // A missing source gives SourceMissing and creates no output file.
    EXPECT_EQ(ExportProfileDocument(Folder() / "none.Json", dir_ / "x.json"),
              ExportResult::SourceMissing);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.json"));
    // Back in: a second profile equal to the first but its name and identifier.
    const ImportedProfile in = ReadImportDocument(dir_ / "out.json", dir_ / "default.Json");
    ASSERT_EQ(in.refusal, ImportRefusal::None);
    ASSERT_EQ(list_.Import(in.document, in.baseName), 0);
    // The new entry's name comes from the export file name, out.
    EXPECT_EQ(list_.Entries().back().name, "out");
    Json::Value a = Document(0), b = Document(1);
    EXPECT_NE(a["profileUUID"], b["profileUUID"]);
    // Apart from name and id, the imported copy equals its source.
    for (Json::Value* v : {&a, &b}) {
        v->removeMember("profilename");
        v->removeMember("profileUUID");
    }
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace dravik
