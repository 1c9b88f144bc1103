// The macro library and macro files: what the documents hold after each operation, and how
// files that are broken, hostile or from outside are handled.
#include "macros/MacroLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include <json/reader.h>

#include <memory>

#include "platform/JsonFile.h"
#include "support/TempDir.h"

using namespace dravik;
namespace fs = std::filesystem;

namespace {

// The whole file is read as raw bytes. A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// The file is created or truncated. Binary mode and the std::string insertion keep \r\n and
// embedded NUL bytes exactly as given.
void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Each test gets its own temporary folder. Library() is the library document that CMacroLibrary
// keeps in that folder.
class MacroLibraryTest : public ::testing::Test {
  protected:
    fs::path Library() const { return dir.Path() / "macro.config"; }
    test::TempDir dir;
};

// The three events mix types, directions and delays, so a round trip shows every field is kept.
const std::vector<MacroEvent> kClick = {
    {1, 0x01, true, 120}, {1, 0x01, false, 0}, {4, 10, true, 50}};

}  // namespace

TEST_F(MacroLibraryTest, MacrosRoundTripWithTheirNamesEventsAndStringDelays) {
    CMacroLibrary lib(dir.Path());
    // In an empty folder there is no library document yet.
    EXPECT_EQ(lib.Load(), DocumentState::Absent);
    // Add returns the index of the new entry, which is appended at the end.
    ASSERT_EQ(lib.Add(), 0u);
    ASSERT_EQ(lib.Add(), 1u);
    // Surrounding spaces are trimmed, but the space inside the name is kept.
    EXPECT_EQ(lib.Rename(0, "  宏一 左键  "), CMacroLibrary::RenameResult::Done);
    EXPECT_EQ(lib.SaveMacro(0, kClick), 0);

    CMacroLibrary again(dir.Path());
    EXPECT_EQ(again.Load(), DocumentState::Read);
    // The second entry keeps its default name. It was given the smallest free number while entry 0
    // was still macro_1.
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"宏一 左键", "macro_2"}));
    // ReadMacroNames reads the same list straight from the folder, with no library object.
    EXPECT_EQ(ReadMacroNames(dir.Path()), again.Names());
    const MacroFileRead read = again.LoadMacro(0);
    EXPECT_EQ(read.state, DocumentState::Read);
    EXPECT_EQ(read.events, kClick);
    EXPECT_EQ(again.LoadMacro(1).state, DocumentState::Absent);  // added, never saved

    // The name list of the pages that only name macros has the same form.
    Put(dir.Path() / "kelvo_macro.config",
        R"({"MacroInfo":[{"MacroName":"鼠标宏","Guid":"2024_05_01_09_03_07_042"}]})");
    // The reader also takes another file name in the same folder.
    EXPECT_EQ(ReadMacroNames(dir.Path(), kMacroNameListFile), std::vector<std::string>{"鼠标宏"});

    // The file on disk shows the stored form: a version of 64, the name and identifier, delays as
    // strings, and the direction as "down".
    const Json::Value file =
        platform::ReadJsonFile(MacroFilePath(dir.Path(), again.Entries()[0].guid));
    EXPECT_EQ(file["Version"].asInt(), 64);
    EXPECT_EQ(file["MacroName"].asString(), "宏一 左键");
    EXPECT_EQ(file["Guid"].asString(), again.Entries()[0].guid);
    EXPECT_TRUE(file["Events"][0]["Delay"].isString());
    EXPECT_EQ(file["Events"][0]["Delay"].asString(), "120");
    EXPECT_EQ(file["Events"][0]["Action"].asString(), "down");
    EXPECT_EQ(file["Events"][2]["Type"].asInt(), 4);
}

// A raw NUL (or any control byte) in an imported file was copied into the library as
// invalid JSON; what is stored is always valid JSON with every character escaped.
TEST_F(MacroLibraryTest, ImportStoresValidJsonWhateverBytesTheFileHeld) {
    CMacroLibrary lib(dir.Path());
    lib.Load();
    // The macro name holds a NUL, a 0x01 and a 0x7F byte, and an unknown member holds another NUL.
    // The file name itself holds 0x02.
    std::string text = R"({"MacroName":"a)";
    text += std::string(1, '\0') + '\x01' + "b\x7f";
    text += R"(","Junk":")" + std::string(1, '\0') +
            R"(","Events":[{"Type":10,"Button":4,"Action":"down","Delay":"5"}]})";
    Put(dir.Path() / (std::string("na") + '\x02' + "me.mac"), text);
    const auto result = lib.Import(dir.Path() / (std::string("na") + '\x02' + "me.mac"));
    // The reader takes the control bytes inside strings; the file is a macro.
    ASSERT_EQ(result, CMacroLibrary::ImportResult::Done);
    const std::string stored = Slurp(MacroFilePath(dir.Path(), lib.Entries()[0].guid));
    // Only \r and \n may fall below 0x20. 0x7F passes this check.
    for (char c : stored)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n')
            << "a raw control byte " << int(c) << " was stored";
    // Strict mode rejects raw control characters and other relaxed syntax, so a successful parse
    // proves the stored text is standard JSON.
    Json::CharReaderBuilder strict;
    Json::CharReaderBuilder::strictMode(&strict.settings_);
    std::unique_ptr<Json::CharReader> reader(strict.newCharReader());
    Json::Value parsed;
    std::string errors;
    EXPECT_TRUE(reader->parse(stored.data(), stored.data() + stored.size(), &parsed, &errors))
        << errors;
    // The library document was rewritten with the imported name, so it is held to the same byte
    // rule.
    for (const std::string& file : {std::string("macro.config")}) {
        const std::string library = Slurp(dir.Path() / file);
        for (char c : library)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n')
                << "a raw control byte in " << file;
    }
}

// The existing names macro_1 and MACRO_3 are matched without regard to case, so 1 and 3 are taken
// and the smallest free number is 2.
TEST_F(MacroLibraryTest, AddTakesTheSmallestFreeNumberAndStopsAtFifty) {
    Put(Library(), R"({"MacroInfo":[{"MacroName":"macro_1","Guid":"2024_05_01_09_03_07_042"},
                                    {"MacroName":"MACRO_3","Guid":"2024_05_01_09_03_07_043"}]})");
    CMacroLibrary lib(dir.Path());
    lib.Load();
    // The new entry is appended at index 2 even though its number falls between the two others.
    ASSERT_EQ(lib.Add(), 2u);
    EXPECT_EQ(lib.Entries()[2].name, "macro_2");
    while (lib.Count() < kMaxMacrosPerLibrary)
        ASSERT_TRUE(lib.Add());
    // Once kMaxMacrosPerLibrary entries exist, Add returns an empty result.
    EXPECT_FALSE(lib.Add());
    Put(dir.Path() / "x.mac", R"({"Events":[]})");
    // Import refuses a full library with Full. The reread shows all 50 entries were written to
    // disk.
    EXPECT_EQ(lib.Import(dir.Path() / "x.mac"), CMacroLibrary::ImportResult::Full);
    CMacroLibrary reread(dir.Path());
    reread.Load();
    EXPECT_EQ(reread.Count(), 50u);
}

TEST_F(MacroLibraryTest, IdentifiersAreUniqueEvenWithinOneMillisecond) {
    CMacroLibrary lib(dir.Path());
    lib.Load();
    std::set<std::string> ids;
    // Thirty entries are added back to back, usually within the same millisecond. Each saves its
    // own index as its delay, so two entries sharing one identifier would overwrite a file.
    for (int i = 0; i < 30; ++i) {
        auto index = lib.Add();
        ASSERT_TRUE(index);
        const std::string id = lib.Entries()[*index].guid;
        EXPECT_TRUE(IsMacroIdentifier(id)) << id;
        ids.insert(id);
        ASSERT_EQ(lib.SaveMacro(*index, {{10, 0x04, true, static_cast<uint16_t>(i)}}), 0);
    }
    EXPECT_EQ(ids.size(), 30u);
    for (size_t i = 0; i < lib.Count(); ++i)
        EXPECT_EQ(lib.LoadMacro(i).events.at(0).delay, i);  // nothing overwritten

    // A taken moment moves on by a millisecond, staying in the identifier pattern.
    std::set<std::string> taken;
    // The predicate says whether a candidate is taken. It answers true for the first three, so the
    // fourth candidate is returned, and it is none of the three.
    const std::string first = NewMacroIdentifier([&](const std::string& id) {
        if (taken.size() < 3) {
            taken.insert(id);
            return true;
        }
        return false;
    });
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_FALSE(taken.count(first));
    EXPECT_TRUE(IsMacroIdentifier(first));
    // Identifier 0 has the same 23-character form as the literal. The four-digit year is
    // zero-padded.
    EXPECT_EQ(MacroIdentifierAt(0).size(), std::string("1970_01_01_00_00_00_000").size());
}

// Accepted forms are underscore-separated, with a three-digit millisecond field, and the year may
// run past four digits. Paths, other separators, wrong widths, letters and extensions are refused.
TEST_F(MacroLibraryTest, OnlyIdentifiersEverNameAFile) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"2024_05_01_09_03_07_042", true},
        {"12024_12_31_23_59_59_999", true},
        {"", false},
        {"../2024_05_01_09_03_07_042", false},
        {"2024_05_01_09_03_07_042/..", false},
        {"/etc/passwd", false},
        {"2024_05_01_09_03_07_42", false},
        {"2024_05_01_09_03_07_0421", false},
        {"2024-05-01_09_03_07_042", false},
        {"abcd_05_01_09_03_07_042", false},
        {"2024_05_01_09_03_07_042.mac", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMacroIdentifier(c.text), c.ok) << c.text;
        // MacroFilePath returns an empty path for anything that is not an identifier. Every file
        // operation goes through it.
        EXPECT_EQ(MacroFilePath(dir.Path(), c.text).empty(), !c.ok) << c.text;
    }

    // A library naming files outside the folder: listed, but nothing is read, written or
    // deleted through those names.
    fs::create_directories(dir.Path() / "user");
    Put(dir.Path() / "victim.mac", R"({"Events":[]})");
    // Both identifiers in this library point outside its folder: one relative and one absolute.
    Put(dir.Path() / "user" / "macro.config",
        R"({"MacroInfo":[{"MacroName":"a","Guid":"../victim"},{"MacroName":"b","Guid":"/tmp/x"}]})");
    CMacroLibrary lib(dir.Path() / "user");
    EXPECT_EQ(lib.Load(), DocumentState::Read);
    EXPECT_EQ(lib.Count(), 2u);
    // Loading finds nothing and saving fails with -1. Delete still removes the entry, but the file
    // outside is left byte for byte.
    EXPECT_EQ(lib.LoadMacro(0).state, DocumentState::Absent);
    EXPECT_EQ(lib.SaveMacro(0, kClick), -1);
    EXPECT_TRUE(lib.Delete(0));
    EXPECT_TRUE(fs::exists(dir.Path() / "victim.mac"));
    EXPECT_EQ(Slurp(dir.Path() / "victim.mac"), R"({"Events":[]})");
}

TEST_F(MacroLibraryTest, AnUnreadableLibraryIsKeptAsideBeforeAFreshOneIsWritten) {
    // The library text stops in the middle of an entry, so it cannot be parsed.
    const std::string broken = "{\"MacroInfo\":[{\"MacroName\":\"keep me\",\"Guid\":";
    Put(Library(), broken);
    CMacroLibrary lib(dir.Path());
    EXPECT_EQ(lib.Load(), DocumentState::Unreadable);
    EXPECT_EQ(lib.Count(), 0u);
    EXPECT_EQ(Slurp(Library()), broken);  // reading alone changes nothing

    // The first change copies the broken text to a set-aside file in the same folder, then writes
    // a fresh library holding just the new entry.
    ASSERT_EQ(lib.Add(), 0u);
    ASSERT_FALSE(lib.SetAsidePath().empty());
    EXPECT_EQ(lib.SetAsidePath().parent_path(), dir.Path());
    EXPECT_EQ(Slurp(lib.SetAsidePath()), broken);
    CMacroLibrary fresh(dir.Path());
    EXPECT_EQ(fresh.Load(), DocumentState::Read);
    EXPECT_EQ(fresh.Names(), std::vector<std::string>{"macro_1"});

    // Wrong shapes count as unreadable too; an absent library is simply empty.
    for (const char* text : {"[]", R"({"MacroInfo":{}})", R"({"MacroInfo":[3]})",
                             R"({"MacroInfo":[{"MacroName":5}]})"}) {
        Put(Library(), text);
        EXPECT_EQ(lib.Load(), DocumentState::Unreadable) << text;
    }
    // Without the file, Load reports Absent and the library starts empty, so Add returns 0 again.
    fs::remove(Library());
    EXPECT_EQ(lib.Load(), DocumentState::Absent);
    ASSERT_EQ(lib.Add(), 0u);
}

TEST_F(MacroLibraryTest, OtherMembersOfTheLibrarySurviveEveryChange) {
    // The unknown members Owner and Colour must come through the rename and the add unchanged.
    Put(Library(), R"({"Owner":"them","MacroInfo":[
        {"MacroName":"a","Guid":"2024_05_01_09_03_07_042","Colour":7}]})");
    CMacroLibrary lib(dir.Path());
    lib.Load();
    EXPECT_EQ(lib.Rename(0, "b"), CMacroLibrary::RenameResult::Done);
    ASSERT_EQ(lib.Add(), 1u);
    const Json::Value doc = platform::ReadJsonFile(Library());
    EXPECT_EQ(doc["Owner"].asString(), "them");
    EXPECT_EQ(doc["MacroInfo"][0]["Colour"].asInt(), 7);
    EXPECT_EQ(doc["MacroInfo"][0]["MacroName"].asString(), "b");
    // The new entry gets macro_1 because the old entry is now called "b", leaving 1 free.
    EXPECT_EQ(doc["MacroInfo"][1]["MacroName"].asString(), "macro_1");
}

TEST_F(MacroLibraryTest, RenameRefusesBlankAndDuplicateNames) {
    CMacroLibrary lib(dir.Path());
    lib.Load();
    lib.Add();
    lib.Add();
    using R = CMacroLibrary::RenameResult;
    // A whitespace-only name is Empty. "Macro_2" clashes with macro_2 regardless of case. Index 5
    // is past the two entries. The names list shows none of these refusals changed anything.
    EXPECT_EQ(lib.Rename(0, " \t "), R::Empty);
    EXPECT_EQ(lib.Rename(0, "Macro_2"), R::Duplicate);
    EXPECT_EQ(lib.Rename(5, "x"), R::NoSelection);
    EXPECT_EQ(lib.Names(), (std::vector<std::string>{"macro_1", "macro_2"}));
}

TEST_F(MacroLibraryTest, DeleteRemovesTheFileAndShiftsLaterMacros) {
    CMacroLibrary lib(dir.Path());
    lib.Load();
    for (int i = 0; i < 3; ++i) {
        lib.Add();
        // Entry i saves button 4 + i, so each file can be told apart after the shift.
        lib.SaveMacro(static_cast<size_t>(i), {{10, static_cast<uint8_t>(4 + i), true, 0}});
    }
    const fs::path middle = MacroFilePath(dir.Path(), lib.Entries()[1].guid);
    ASSERT_TRUE(fs::exists(middle));
    EXPECT_TRUE(lib.Delete(1));
    EXPECT_FALSE(fs::exists(middle));
    EXPECT_EQ(lib.Names(), (std::vector<std::string>{"macro_1", "macro_3"}));
    // Index 1 now holds the former third entry, whose button is 6.
    EXPECT_EQ(lib.LoadMacro(1).events.at(0).button, 6);
    // Only two entries remain, so index 2 is rejected.
    EXPECT_FALSE(lib.Delete(2));
}

TEST_F(MacroLibraryTest, SavingMoreThanFiftyEightEventsWritesNothing) {
    CMacroLibrary lib(dir.Path());
    lib.Load();
    lib.Add();
    // 59 events gives 1 and writes no file. 58 is the most that is saved. An index past the single
    // entry gives -1.
    EXPECT_EQ(lib.SaveMacro(0, std::vector<MacroEvent>(59, MacroEvent{10, 4, true, 0})), 1);
    EXPECT_EQ(lib.LoadMacro(0).state, DocumentState::Absent);
    EXPECT_EQ(lib.SaveMacro(0, std::vector<MacroEvent>(58, MacroEvent{10, 4, true, 0})), 0);
    EXPECT_EQ(lib.SaveMacro(1, kClick), -1);
}

TEST_F(MacroLibraryTest, ImportChecksTheFileCopiesItAndNamesItAfterItsBaseName) {
    // The existing entry is named "ABC", so the base name "abc" clashes regardless of case.
    Put(Library(), R"({"MacroInfo":[{"MacroName":"ABC","Guid":"2024_05_01_09_03_07_042"}]})");
    // The file uses CRLF line ends, names itself "other", carries a hostile Guid, and gives one
    // delay as the number 0 and another as the string "70000".
    const std::string text =
        "{\r\n\"MacroName\":\"other\",\"Guid\":\"../../x\",\"Events\":[{\"Type\":10,\"Button\":4,"
        "\"Action\":\"down\",\"Delay\":0},{\"Type\":10,\"Button\":4,\"Action\":\"up\",\"Delay\":"
        "\"70000\"}]}\r\n";
    Put(dir.Path() / "abc.mac", text);
    CMacroLibrary lib(dir.Path());
    lib.Load();
    // The out-parameter starts at 99 so the test can see Import overwrite it with the new
    // position.
    size_t index = 99;
    EXPECT_EQ(lib.Import(dir.Path() / "abc.mac", &index), CMacroLibrary::ImportResult::Done);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(lib.Import(dir.Path() / "abc.mac"), CMacroLibrary::ImportResult::Done);
    // The second import clashes with "abc(2)", so another suffix is appended rather than the first
    // one being replaced.
    EXPECT_EQ(lib.Names(), (std::vector<std::string>{"ABC", "abc(2)", "abc(2)(3)"}));
    // Stored written anew from the events read (never the raw bytes), under the
    // library's name and identifier for it.
    const std::string stored = Slurp(MacroFilePath(dir.Path(), lib.Entries()[1].guid));
    // The stored document uses the library's name and identifier, not the file's "other" and
    // "../../x".
    const Json::Value storedDoc = platform::ParseJsonText(stored);
    EXPECT_EQ(storedDoc["MacroName"].asString(), "abc(2)");
    EXPECT_EQ(storedDoc["Guid"].asString(), lib.Entries()[1].guid);
    EXPECT_EQ(storedDoc["Events"].size(), 2u);
    const MacroFileRead read = lib.LoadMacro(1);
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[0].delay, 0);      // a number 0
    EXPECT_EQ(read.events[1].delay, 65535);  // clamped, not wrapped to 4464

    fs::path exported = dir.Path() / "out.mac";
    EXPECT_TRUE(lib.Export(1, exported));
    // Export copies the stored file exactly, so it matches what the library wrote.
    EXPECT_EQ(Slurp(exported), stored);
    EXPECT_FALSE(lib.Export(0, dir.Path() / "none.mac"));  // never saved: no file

    // Files that are not macros add nothing and touch nothing.
    const char* bad[] = {
        "not json",
        "[1,2]",
        R"({"Events":{}})",
        R"({"Events":[{"Type":10,"Button":4,"Action":"sideways","Delay":"0"}]})",
        R"({"Events":[{"Type":10,"Button":256,"Action":"down","Delay":"0"}]})",
        R"({"Events":[{"Type":"10","Button":4,"Action":"down","Delay":"0"}]})",
        R"({"Events":[{"Type":10,"Button":4,"Action":"down","Delay":"12a"}]})",
        R"({"Events":[{"Type":0,"Button":4,"Action":"down","Delay":"1"}]})",
        // No events at all (a profile, say) or an empty list is no macro.
        R"({})",
        R"({"Events":[]})",
        R"({"Events":null})",
        R"({"profilename":"p","profileUUID":"2024_01_01_00_00_00_000","Device":[{}]})",
    };
    // Each bad file is reported as Unreadable. The count check below shows none of them added an
    // entry.
    for (const char* b : bad) {
        Put(dir.Path() / "bad.mac", b);
        EXPECT_EQ(lib.Import(dir.Path() / "bad.mac"), CMacroLibrary::ImportResult::Unreadable) << b;
    }
    std::string huge = R"({"Events":[)";
    // Events are appended until the text exceeds kMaxMacroFileBytes. Each event is valid, so only
    // the size makes the file unreadable.
    while (huge.size() <= kMaxMacroFileBytes)
        huge += R"({"Type":10,"Button":4,"Action":"down","Delay":"1"},)";
    huge += R"({"Type":10,"Button":4,"Action":"up","Delay":"1"}]})";
    Put(dir.Path() / "huge.mac", huge);
    EXPECT_EQ(lib.Import(dir.Path() / "huge.mac"), CMacroLibrary::ImportResult::Unreadable);
    EXPECT_EQ(lib.Import(dir.Path() / "missing.mac"), CMacroLibrary::ImportResult::Unreadable);
    EXPECT_EQ(lib.Count(), 3u);

    // A damaged macro file loads as unreadable with no events.
    Put(MacroFilePath(dir.Path(), lib.Entries()[2].guid), R"({"Events":[{"Type":10}]})");
    EXPECT_EQ(lib.LoadMacro(2).state, DocumentState::Unreadable);
    EXPECT_TRUE(lib.LoadMacro(2).events.empty());
}
