/*
 * Builds simulated input devices from a kind name. Each kind gets an identity: vendor and product
 * ids, HID interfaces assembled from descriptor fragments, and the interface and report that carry
 * commands and notifications. Each kind also gets a SimMemory whose areas hold factory contents.
 * MakeSimDevice pairs an identity with either a caller-supplied memory or a fresh factory one,
 * which lets two devices work on one memory. SimStateToJson and ApplySimState move memory areas to
 * and from a JSON object with a "devices" array, matching entries to devices by kind and by
 * position within that kind. LoadSimState and SaveSimState wrap them with file reading and
 * writing.
 */
#include "sim/SimFactory.h"

#include <algorithm>
#include <map>

#include "platform/JsonFile.h"

namespace dravik::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- Report descriptors -------------------------------------------------------------------

// The vendor command collection: usage page 0xFF1C, usage 0x92, report ID 4, 63 bytes each way.
Bytes VendorCollection() {
    // Takes no id argument, unlike the other collection builders, so every interface that includes
    // it gets the same fixed bytes; each call returns a new vector.
    return {0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x15, 0x00, 0x26, 0xFF, 0x00,
            0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x02, 0x91, 0x02, 0xC0};
}

// Consumer control (0x000C/0x01): one 16-bit usage per report; the notification collection.
Bytes ConsumerCollection(uint8_t id) {
    // The id argument is the only byte that varies between calls; the identities in this file give
    // each collection within one interface a different id.
    return {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, id,   0x15, 0x00, 0x26, 0xFF, 0x03,
            0x19, 0x00, 0x2A, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};
}

// Mouse (0x0001/0x02): five buttons, 16-bit X and Y, a wheel.
Bytes MouseCollection(uint8_t id) {
    return {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, id,   0x09, 0x01, 0xA1, 0x00, 0x05, 0x09,
            0x19, 0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02,
            0x95, 0x01, 0x75, 0x03, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x01,
            0x80, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81,
            0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0};
}

// Keyboard (0x0001/0x06): modifiers, a reserved byte, six keys; LED output.
Bytes KeyboardCollection(uint8_t id) {
    return {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, id,   0x05, 0x07, 0x19, 0xE0, 0x29,
            0xE7, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01,
            0x75, 0x08, 0x81, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x95, 0x05, 0x75,
            0x01, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x05, 0x07, 0x19, 0x00,
            0x29, 0x65, 0x15, 0x00, 0x25, 0x65, 0x95, 0x06, 0x75, 0x08, 0x81, 0x00, 0xC0};
}

// System control (0x0001/0x80): power, sleep, wake.
Bytes SystemCollection(uint8_t id) {
    return {0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, id,   0x19, 0x81,
            0x29, 0x83, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x03,
            0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0xC0};
}

// The headset's one collection (0x000C/0x01): consumer input (report 1), the vendor command
// reports (report 4, 63 bytes each way) and the LED output reports (report 0xFF, 16 bytes).
Bytes HeadsetCollection() {
    // Unlike the mouse and keyboard descriptors, this one is not concatenated from fragments;
    // HeadsetIdentity places it alone on interface 3.
    return {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01,                          // consumer application
            0x85, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x19, 0x00, 0x2A,  // report 1: one usage
            0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00,              //
            0x06, 0x1C, 0xFF, 0x85, 0x04, 0x15, 0x00, 0x26, 0xFF, 0x00,  // report 4: commands
            0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x02,  //
            0x91, 0x02,                                                  //
            0x85, 0xFF, 0x95, 0x10, 0x09, 0x03, 0x91, 0x02,              // report 0xFF: LEDs
            0xC0};
}

// Appends the fragments in argument order, so the order of collections in an interface's
// descriptor is the order written at the call site; an empty list gives an empty descriptor.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- Identities ---------------------------------------------------------------------------

SimIdentity MouseIdentity(bool receiver) {
    // The cable and receiver variants differ only in kind, product id, version and the receiver
    // flag; both get the same two interfaces.
    SimIdentity id;
    id.kind = receiver ? "mouse-receiver" : "mouse";
    id.vendorId = 0x320F;
    id.productId = receiver ? 0x226F : 0x226E;
    id.version = receiver ? 0x0105 : 0x0130;
    id.interfaces = {
        {0, Concat({MouseCollection(1), KeyboardCollection(2), ConsumerCollection(3)})},
        {1, Concat({KeyboardCollection(5), VendorCollection()})},
    };
    id.commandInterface = 1;  // mi_01 col02
    id.notifyInterface = 0;   // mi_00 col03
    // Matches the ConsumerCollection(3) placed on interface 0, which notifyInterface names.
    id.notifyReportId = 3;
    id.receiver = receiver;
    // Only the mouse identity sets boundedWrites; the keyboard-layout and headset identities leave
    // it at its default.
    id.boundedWrites = true;
    return id;
}

// Keyboard and mouse pad share the layout: command mi_01 col04, notifications mi_00 col03.
SimIdentity KeyboardLayoutIdentity(const std::string& kind, uint16_t productId, uint16_t version,
                                   bool receiver) {
    // The kind comes from the caller, so this one builder serves keyboard, keyboard-receiver and
    // mousepad in MakeSimDevice.
    SimIdentity id;
    id.kind = kind;
    id.vendorId = 0x320F;
    id.productId = productId;
    id.version = version;
    id.interfaces = {
        {0, Concat({KeyboardCollection(1), MouseCollection(2), ConsumerCollection(3)})},
        {1, Concat({SystemCollection(5), ConsumerCollection(6), KeyboardCollection(7),
                    VendorCollection()})},
    };
    id.commandInterface = 1;
    id.notifyInterface = 0;
    // Report 3 is the ConsumerCollection(3) on interface 0, as with the mouse; the consumer
    // collection on interface 1 uses id 6.
    id.notifyReportId = 3;
    id.receiver = receiver;
    return id;
}

SimIdentity HeadsetIdentity() {
    SimIdentity id;
    id.kind = "headset";
    id.vendorId = 0x0C76;
    id.productId = 0x1630;
    id.version = 0x0100;
    id.interfaces = {{3, HeadsetCollection()}};
    id.commandInterface = 0;
    id.notifyInterface = 0;
    // Report 1 is the consumer input report at the start of HeadsetCollection.
    id.notifyReportId = 1;
    // Only the headset sets ledReports; LightDeviceMemory gives a Frame area to the headset and
    // not to the mouse pad.
    id.ledReports = true;
    return id;
}

// ---- Factory memory -----------------------------------------------------------------------

constexpr uint16_t kFirmwareVersion = 0x0130;

// Builds the 34-byte Info area used by every memory; bytes not set here stay zero for callers to
// fill. Example: InfoBlock(16, 32) starts AA 55 30 01 00 10 20 04, with the version 0x0130 stored
// low byte first.
Bytes InfoBlock(uint8_t imageUnits, uint8_t macroUnits) {
    Bytes info(34, 0);
    info[0] = 0xAA;  // marker 0x55AA, little-endian
    info[1] = 0x55;
    info[2] = kFirmwareVersion & 0xFF;
    info[3] = kFirmwareVersion >> 8;
    info[5] = imageUnits;
    info[6] = macroUnits;
    info[7] = 4;  // block state: current
    return info;
}

// Overwrites values.size() bytes starting at offset at, without checking the vector's size. The
// caller must keep at + values.size() within b.size().
void Put(Bytes& b, size_t at, std::initializer_list<uint8_t> values) {
    std::copy(values.begin(), values.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Byte 0 of the profile space names the active profile p (0..255); block p lives at p x 128.
constexpr size_t kMouseProfileSpace = 256 * 128;

// Fills the Info, Image, Profile and Power areas. Macro and Shoot are sized here but never
// written.
std::shared_ptr<SimMemory> MouseMemory() {
    auto memory =
        std::make_shared<SimMemory>(std::map<Area, size_t>{{Area::Info, 34},
                                                           {Area::Image, 512},
                                                           {Area::Profile, kMouseProfileSpace},
                                                           {Area::Macro, 4096},
                                                           {Area::Shoot, 4096},
                                                           {Area::Power, 2}});
    Bytes info = InfoBlock(16, 32);  // 16 key slots (48-byte image); 32 x 128 macro bytes
    Put(info, 9, {0x04, 0x31});      // sensor 0x3104
    info[11] = 50;                   // DPI step
    Put(info, 12, {114, 0});         // highest DPI code (104 = 8000 DPI) + 10
    Put(info, 14, {100, 0});         // DPI base
    memory->Set(Area::Info, info);

    // Key image: the eleven keys' factory functions in slots 0..10, five empty slots.
    Bytes image = {0x10, 0x01, 0x00, 0x10, 0x02, 0x00, 0x10, 0x04, 0x00, 0x10, 0x10,
                   0x00, 0x10, 0x08, 0x00, 0x13, 0x01, 0x00, 0x13, 0x02, 0x00, 0x13,
                   0x03, 0x00, 0xA0, 0x1B, 0x00, 0x16, 0x90, 0x01, 0x14, 0x78, 0x02};
    // The image has 33 bytes, eleven 3-byte slots. The five empty slots of the 48-byte image are
    // not written here.
    memory->Set(Area::Image, image);

    // Five settings blocks, 128 bytes apart; byte 0 of block 0 is the active profile (0).
    Bytes profile(kMouseProfileSpace, 0);
    // Only profiles 0 to 4 are filled, and blocks 5 to 255 stay zero. Byte 0 of every block is
    // left at 0, which in block 0 selects profile 0.
    for (size_t p = 0; p < 5; ++p) {
        // Block p starts at p x 128, so profile 2 begins at byte 256.
        size_t b = p * 128;
        Put(profile, b + 1, {1, 4, 2, 0, 0, 0xFF, 0x00, 0x00});  // breathing, bright, speed 2, red
        profile[b + 11] = 3;                                     // polling-rate option
        profile[b + 12] = 1;                                     // active DPI stage
        // Stages: enabled, XY flag, X code, Y code (16-bit), colour. Codes of sensor 0x3104:
        // 1 = 400, 10 = 800, 26 = 1600, 56 = 3200, 88 = 6400, 104 = 8000, 18 = 1200 DPI.
        const uint8_t codes[7] = {1, 10, 26, 56, 88, 104, 18};
        const uint8_t colours[7][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},    {255, 255, 0},
                                       {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (size_t i = 0; i < 7; ++i) {
            // Each stage takes 9 bytes from block offset 14. Stage 6 of profile 1 starts at 128 +
            // 14 + 54 = 196, and the seven stages end at 14 + 63 = 77, where the sleep bytes
            // start.
            size_t s = b + 14 + 9 * i;
            // Stage 6 (1200 DPI) is written disabled. X and Y get the same code, each followed by
            // a zero high byte.
            Put(profile, s,
                {uint8_t(i < 6 ? 1 : 0), 0, codes[i], 0, codes[i], 0, colours[i][0], colours[i][1],
                 colours[i][2]});
        }
        Put(profile, b + 77, {1, 10, 1, 10, 2, 0, 0, 0});  // sleep times, debounce, sensor options
    }
    memory->Set(Area::Profile, profile);
    memory->Set(Area::Power, {80, 0});  // 80 %, on battery
    return memory;
}

// The keyboard's 104 LED positions in row order: each position's 3-byte identifier is the factory
// key function of the key under it (type 0x20 with modifier bits and a keyboard usage; FN 0xA0 01).
Bytes KeyboardLayout() {
    // The six rows hold 16 + 21 + 21 + 16 + 17 + 13 = 104 keys. The result is 312 identifier bytes
    // followed by 104 row bytes, and KeyboardMemory's split depends on that count.
    struct Key {
        uint8_t type, p1, p2;
    };
    // k puts a keyboard usage in the third byte with no modifier bits; mod puts modifier bits in
    // the second byte with usage 0.
    auto k = [](uint8_t usage) { return Key{0x20, 0x00, usage}; };
    auto mod = [](uint8_t bits) { return Key{0x20, bits, 0x00}; };
    std::vector<std::vector<Key>> rows = {
        {k(0x29), k(0x3A), k(0x3B), k(0x3C), k(0x3D), k(0x3E), k(0x3F), k(0x40), k(0x41), k(0x42),
         k(0x43), k(0x44), k(0x45), k(0x46), k(0x47), k(0x48)},
        {k(0x35), k(0x1E), k(0x1F), k(0x20), k(0x21), k(0x22), k(0x23),
         k(0x24), k(0x25), k(0x26), k(0x27), k(0x2D), k(0x2E), k(0x2A),
         k(0x49), k(0x4A), k(0x4B), k(0x53), k(0x54), k(0x55), k(0x56)},
        {k(0x2B), k(0x14), k(0x1A), k(0x08), k(0x15), k(0x17), k(0x1C),
         k(0x18), k(0x0C), k(0x12), k(0x13), k(0x2F), k(0x30), k(0x31),
         k(0x4C), k(0x4D), k(0x4E), k(0x5F), k(0x60), k(0x61), k(0x57)},
        {k(0x39), k(0x04), k(0x16), k(0x07), k(0x09), k(0x0A), k(0x0B), k(0x0D), k(0x0E), k(0x0F),
         k(0x33), k(0x34), k(0x28), k(0x5C), k(0x5D), k(0x5E)},
        {mod(0x02), k(0x1D), k(0x1B), k(0x06), k(0x19), k(0x05), k(0x11), k(0x10), k(0x36), k(0x37),
         k(0x38), mod(0x20), k(0x52), k(0x59), k(0x5A), k(0x5B), k(0x58)},
        {mod(0x01), mod(0x08), mod(0x04), k(0x2C), mod(0x40), Key{0xA0, 0x01, 0x00}, k(0x65),
         mod(0x10), k(0x50), k(0x51), k(0x4F), k(0x62), k(0x63)},
    };
    Bytes image, rowOf;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const Key& key : rows[r]) {
            image.insert(image.end(), {key.type, key.p1, key.p2});
            // The row index becomes each key's aux byte, from 0 for the top row to 5 for the
            // bottom row.
            rowOf.push_back(static_cast<uint8_t>(r));
        }
    }
    image.insert(image.end(), rowOf.begin(), rowOf.end());  // split below
    return image;
}

// Must equal the number of keys in KeyboardLayout. It sets the Info image units, the Image/Aux
// split point and how many LEDs each bank colours.
constexpr uint8_t kKeyboardLeds = 104;

std::shared_ptr<SimMemory> KeyboardMemory() {
    // Image and Aux are each 512 bytes but receive only 312 and 104 bytes.
    auto memory = std::make_shared<SimMemory>(std::map<Area, size_t>{{Area::Info, 34},
                                                                     {Area::Image, 512},
                                                                     {Area::Aux, 512},
                                                                     {Area::Profile, 512},
                                                                     {Area::Banks, 5 * 512},
                                                                     {Area::Macro, 4096},
                                                                     {Area::Power, 56},
                                                                     {Area::Frame, 512}});
    memory->Set(Area::Info, InfoBlock(kKeyboardLeds, 32));
    Bytes layout = KeyboardLayout();
    // split = 3 x 104 = 312. Bytes before it are the key identifiers and bytes after it are the
    // 104 row numbers.
    const size_t split = 3u * kKeyboardLeds;
    memory->Set(Area::Image, Bytes(layout.begin(), layout.begin() + split));
    // Aux table: the row (0 = top) of each LED position.
    memory->Set(Area::Aux, Bytes(layout.begin() + split, layout.end()));

    Bytes profile(512, 0);
    Put(profile, 1, {4, 4, 2, 0, 1, 0xFF, 0xFF, 0xFF});  // colour cycle, bright, speed 2, multi
    profile[22] = 3;                                     // polling rate
    memory->Set(Area::Profile, profile);

    // Custom banks 0-3: red, green, blue, white on every LED; bank 4 dark.
    Bytes banks(5 * 512, 0);
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Bank b starts at b x 512 and LED n at 3n within it, so the 104 LEDs use 312 bytes of each
    // bank. Bank 4 and the rest of each bank stay zero.
    for (size_t b = 0; b < 4; ++b)
        for (size_t led = 0; led < kKeyboardLeds; ++led)
            Put(banks, b * 512 + led * 3, {colours[b][0], colours[b][1], colours[b][2]});
    memory->Set(Area::Banks, banks);
    // Only 6 of the 56 Power bytes are written; the rest stay as the area holds them.
    memory->Set(Area::Power, {100, 2, 0, 0, 0, 0});
    return memory;
}

// Mouse pad and headset: the 21-byte light block at address 0 of the profile space.
std::shared_ptr<SimMemory> LightDeviceMemory(uint8_t leds, bool headset) {
    // The leds argument becomes the Info image-unit count, with zero macro units. Only the headset
    // gets a Frame area, sized for kLedReportsKept reports of kLedReportSize bytes.
    std::map<Area, size_t> areas{{Area::Info, 34}, {Area::Profile, 512}, {Area::Power, 56}};
    if (headset)
        areas[Area::Frame] = SimMemory::kLedReportSize * SimMemory::kLedReportsKept;
    auto memory = std::make_shared<SimMemory>(areas);
    memory->Set(Area::Info, InfoBlock(leds, 0));
    Bytes profile(512, 0);
    Put(profile, 1, {1, 4, 2, 0, 1, 0x00, 0xFF, 0xFF});  // colour cycle, bright, speed 2, multi
    memory->Set(Area::Profile, profile);
    // The mouse pad's Power area is set to an empty vector.
    memory->Set(Area::Power, headset ? Bytes{100, 2, 0, 0, 0, 0} : Bytes{});
    return memory;
}

}  // namespace

// A function-local static built on the first call. Every name in it is accepted by both
// MakeFactoryMemory and MakeSimDevice.
const std::vector<std::string>& SimDeviceNames() {
    static const std::vector<std::string> names = {
        "mouse", "mouse-receiver", "keyboard", "keyboard-receiver", "mousepad", "headset"};
    return names;
}

// Cable and receiver names get the same factory contents; an unknown name yields nullptr.
std::shared_ptr<SimMemory> MakeFactoryMemory(const std::string& name) {
    if (name == "mouse" || name == "mouse-receiver")
        return MouseMemory();
    if (name == "keyboard" || name == "keyboard-receiver")
        return KeyboardMemory();
    if (name == "mousepad")
        return LightDeviceMemory(15, false);
    if (name == "headset")
        return LightDeviceMemory(13, true);
    return nullptr;
}

// An unknown name returns nullptr before any memory is built. keyboard and keyboard-receiver both
// pass product id 0 and differ only in version and the receiver flag.
std::shared_ptr<SimDevice> MakeSimDevice(const std::string& name,
                                         std::shared_ptr<SimMemory> shared) {
    SimIdentity identity;
    if (name == "mouse" || name == "mouse-receiver")
        identity = MouseIdentity(name == "mouse-receiver");
    else if (name == "keyboard")
        identity = KeyboardLayoutIdentity(name, 0x0000, 0x0130, false);
    else if (name == "keyboard-receiver")
        identity = KeyboardLayoutIdentity(name, 0x0000, 0x0105, true);
    else if (name == "mousepad")
        identity = KeyboardLayoutIdentity(name, 0x1004, 0x0110, false);
    else if (name == "headset")
        identity = HeadsetIdentity();
    else
        return nullptr;
    // A non-null shared memory is used as given, so two devices, such as a cable device and its
    // receiver, act on one memory. Otherwise fresh factory contents are built for this name.
    auto memory = shared ? std::move(shared) : MakeFactoryMemory(name);
    return std::make_shared<SimDevice>(std::move(identity), std::move(memory));
}

// Null devices are skipped, so the array can be shorter than the input. Each entry records kind,
// vid, pid and the memory's areas, the fields ApplySimState reads back.
Json::Value SimStateToJson(const std::vector<std::shared_ptr<SimDevice>>& devices) {
    Json::Value root(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (const auto& d : devices) {
        if (!d)
            continue;
        Json::Value entry(Json::objectValue);
        entry["kind"] = d->Kind();
        entry["vid"] = d->Identity().vendorId;
        entry["pid"] = d->Identity().productId;
        entry["areas"] = d->Memory()->AreasToJson();
        list.append(entry);
    }
    root["devices"] = list;
    return root;
}

// Returns false only when state is not an object with a devices array. Malformed entries are
// skipped, and entries that match no device are ignored without affecting the true result.
bool ApplySimState(const Json::Value& state,
                   const std::vector<std::shared_ptr<SimDevice>>& devices) {
    if (!state.isObject() || !state["devices"].isArray())
        return false;
    std::map<std::string, size_t> seen;  // entries met so far per kind
    for (const Json::Value& entry : state["devices"]) {
        if (!entry.isObject() || !entry["kind"].isString())
            continue;
        const std::string kind = entry["kind"].asString();
        // nth counts earlier entries of the same kind. For example, the second "mouse" entry (nth
        // 1) goes to the second non-null mouse device in the list, whatever its index.
        const size_t nth = seen[kind]++;
        size_t count = 0;
        for (const auto& d : devices) {
            if (!d || d->Kind() != kind)
                continue;
            if (count++ != nth)
                continue;
            const auto& id = d->Identity();
            // A vid or pid that is present and differs ends the search for this entry without
            // loading anything. Missing or non-integer fields are not compared.
            if ((entry["vid"].isIntegral() && entry["vid"].asInt64() != id.vendorId) ||
                (entry["pid"].isIntegral() && entry["pid"].asInt64() != id.productId))
                break;
            // When two devices hold the same memory, loading through one changes what the other
            // sees.
            d->Memory()->LoadAreas(entry["areas"]);
            break;
        }
    }
    return true;
}

bool LoadSimState(const std::filesystem::path& file,
                  const std::vector<std::shared_ptr<SimDevice>>& devices) {
    // Whatever ReadJsonFile returns goes straight to ApplySimState, whose checks decide the
    // result.
    return ApplySimState(platform::ReadJsonFile(file), devices);
}

bool SaveSimState(const std::filesystem::path& file,
                  const std::vector<std::shared_ptr<SimDevice>>& devices) {
    return platform::WriteJsonFile(file, SimStateToJson(devices));
}

}  // namespace dravik::sim
