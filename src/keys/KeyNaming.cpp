/*
 * Turns a key function, made of a type byte and two parameters, into a display name, or into no
 * name at all. KeyFunctionName dispatches on the type. Most types find a row in one of the key
 * tables by its parameters and pass that row's name key through the caller's text lookup. Wheel
 * and tilt pick a direction text from the top bit of the second parameter. Macro types index the
 * caller's macro names directly. Keyboard types go through KeyboardName, which tries an exact row,
 * then the shortcut combinations, then composes the name from modifier bits and the key.
 */
#include "keys/KeyNaming.h"

#include "keys/KeyTables.h"

namespace dravik {

namespace {

// Returned as it stands, without going through the text lookup, for a type no case handles and for
// a keyboard macro key shown outside the keyboard page.
constexpr const char* kUnknownTypeText = "关闭";

std::string Text(const ITextLookup& text, std::string_view key) {
    return text.LookupText(std::string(key));
}

// Linear scan that returns the index of the first row the predicate accepts. Where several rows
// match, the earliest one wins; an empty table or no match gives nullopt.
template <typename Match>
std::optional<size_t> FindRow(const KeyCodeTable& table, Match match) {
    for (size_t i = 0; i < table.size(); ++i)
        if (match(table[i]))
            return i;
    return std::nullopt;
}

// Lets callers pass a FindRow result straight through: no row gives no name, and a row gives its
// looked-up name.
std::optional<std::string> NameOfRow(const KeyCodeTable& table, std::optional<size_t> row,
                                     const ITextLookup& text) {
    if (!row)
        return std::nullopt;
    return Text(text, table.NameAt(*row));
}

// Types 0x00 and 0x20: keyboard keys, modifier combinations and the shortcut combinations.
std::optional<std::string> KeyboardName(KeyFunction f, KeyPage page, const ITextLookup& text) {
    const KeyCodeTable& keys = KeyboardKeyTable();
    auto row = FindRow(
        keys, [&](const KeyCodeRow& r) { return r.param1 == f.param1 && r.param2 == f.param2; });
    if (row)
        return Text(text, keys.NameAt(*row));
    // Checked after the exact lookup, so a table row whose parameters are both 0 takes precedence
    // over the close text.
    if (f.param1 == 0 && f.param2 == 0)
        return Text(text, "close_text");

    // Shortcut combinations are named only on the keyboard page; elsewhere such a function falls
    // through to the composed name.
    if (page == KeyPage::Keyboard) {
        const KeyCodeTable& combos = ShortcutComboTable();
        auto combo = FindRow(combos, [&](const KeyCodeRow& r) { return r.Function() == f; });
        if (combo)
            return Text(text, combos.NameAt(*combo));
    }
    // Composed name: the modifiers' rows, one per bit of the first parameter in bit order, then
    // the key's row, joined with "+" ("LCtrl+LShift+A", or "LCtrl+LShift" alone). A parameter of
    // 0 stands for "no modifier" or "no key" and takes part in no match.
    std::vector<std::string> parts;
    // The bit runs through 0x01, 0x02 … 0x80, eight passes. Example: a first parameter of 0x05
    // looks up the rows for 0x01 and then 0x04. A set bit with no modifier row of the same type is
    // skipped without a trace.
    for (unsigned bit = 1; bit <= 0x80; bit <<= 1) {
        if (!(f.param1 & bit))
            continue;
        auto modifier = FindRow(keys, [&](const KeyCodeRow& r) {
            return r.type == f.type && r.param1 == bit && r.param2 == 0;
        });
        if (modifier)
            parts.push_back(Text(text, keys.NameAt(*modifier)));
    }
    if (f.param2 != 0) {
        auto key = FindRow(
            keys, [&](const KeyCodeRow& r) { return r.type == f.type && r.param2 == f.param2; });
        if (key)
            parts.push_back(Text(text, keys.NameAt(*key)));
    }
    // Nothing named: no set bit found a modifier row and the key found no row.
    if (parts.empty())
        return std::nullopt;
    std::string joined = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        joined += "+" + parts[i];
    return joined;
}

}  // namespace

std::optional<std::string> KeyFunctionName(KeyFunction f, KeyPage page,
                                           const std::vector<std::string>& macroNames,
                                           const ITextLookup& text) {
    const uint8_t a = f.param1;
    const uint8_t b = f.param2;
    switch (f.type) {
        case KF_NONE:
        case KF_KEYBOARD:
            return KeyboardName(f, page, text);
        case KF_MOUSE_BUTTON:
            return NameOfRow(
                MouseButtonTable(),
                FindRow(MouseButtonTable(), [&](const KeyCodeRow& r) { return r.param1 == a; }),
                text);
        case KF_HSCROLL:
            // Only the top bit of the second parameter counts. Example: 0x85 names the right tilt
            // and 0x05 the left; the low seven bits do not affect the name.
            return Text(text, (b & 0x80) ? "mouse_key_right_Swing" : "mouse_key_left_Swing");
        case KF_WHEEL:
            return Text(text, (b & 0x80) ? "mouse_key_down_Swing" : "mouse_key_up_Swing");
        case KF_DPI:
            return NameOfRow(
                DpiFunctionTable(),
                FindRow(DpiFunctionTable(), [&](const KeyCodeRow& r) { return r.param1 == a; }),
                text);
        case KF_FIRE:
            return Text(text, "mouse_key_fire_key");
        case KF_DPI_SHIFT:
            // Matched on the type alone, so the first row of this type names every DPI shift
            // function, whatever its parameters.
            return NameOfRow(MouseFunctionTable(),
                             FindRow(MouseFunctionTable(),
                                     [&](const KeyCodeRow& r) { return r.type == KF_DPI_SHIFT; }),
                             text);
        case KF_SHORTCUT:
            return NameOfRow(
                ShortcutFunctionTable(),
                FindRow(ShortcutFunctionTable(),
                        [&](const KeyCodeRow& r) { return r.param1 == a && r.param2 == b; }),
                text);
        case KF_SHOW_WINDOW:
            return NameOfRow(MouseFunctionTable(),
                             FindRow(MouseFunctionTable(),
                                     [&](const KeyCodeRow& r) { return r.Function() == f; }),
                             text);
        case KF_CONSUMER:
            return NameOfRow(
                MediaKeyTable(),
                FindRow(MediaKeyTable(),
                        [&](const KeyCodeRow& r) { return r.param1 == a && r.param2 == b; }),
                text);
        case KF_SYSTEM:
            return NameOfRow(
                SystemKeyTable(),
                FindRow(SystemKeyTable(),
                        [&](const KeyCodeRow& r) { return r.param1 == a && r.param2 == b; }),
                text);
        case KF_MACRO_MODE:
        case KF_MACRO_COUNT:
            // The first parameter indexes the caller's macro names, and the name is returned as
            // given, without the text lookup. The second parameter (mode or count) plays no part
            // in the name.
            if (a >= macroNames.size())
                return std::nullopt;
            return macroNames[a];
        case KF_RECOIL:
            if (a >= RecoilSlotNames().size())
                return std::nullopt;
            // The recoil slot entries are text keys, so they do pass through the lookup.
            return Text(text, RecoilSlotNames()[a]);
        case KF_KEYBOARD_MACRO_KEY:
            // Off the keyboard page this type gets the fixed unknown text; on it, the type is
            // named as the special types are.
            if (page != KeyPage::Keyboard)
                return std::string(kUnknownTypeText);
            [[fallthrough]];
        case KF_SPECIAL: {
            // Tries the mouse function table by type and first parameter, then an exact function
            // match in the keyboard table.
            auto fn = FindRow(MouseFunctionTable(), [&](const KeyCodeRow& r) {
                return r.type == f.type && r.param1 == a;
            });
            if (fn)
                return Text(text, MouseFunctionTable().NameAt(*fn));
            return NameOfRow(
                KeyboardKeyTable(),
                FindRow(KeyboardKeyTable(), [&](const KeyCodeRow& r) { return r.Function() == f; }),
                text);
        }
        // These types give no name, unlike unlisted types, which get the fixed unknown text.
        case 0x15:
        case 0x21:
        case 0x50:
        case 0x60:
        case 0xB0:
        case 0xC0:
            return std::nullopt;
        default:
            return std::string(kUnknownTypeText);
    }
}

}  // namespace dravik
