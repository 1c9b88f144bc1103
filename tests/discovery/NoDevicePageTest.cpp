// The "no device" page's udev hint: shown only when a supported device is plugged in but its
// hidraw node cannot be opened.
#include <gtest/gtest.h>

#include "discovery/NoDevicePage.h"
#include "hidio/HidrawFakeSysfs.h"
#include "support/Descriptors.h"

using namespace dravik;
using dravik::test::FakeSysfs;

TEST(NoDevicePage, TheUdevHintNamesOnlyASupportedDeviceWhoseNodeCannotBeOpened) {
    const struct {
        const char* what;
        const char* hidId;
        bool deviceNode;  // whether /dev/hidrawN exists (and, as a plain file, can be opened)
        bool expected;
    } cases[] = {
        {"supported mouse, node opens", "0003:0000320F:0000226E", true, false},
        {"supported mouse, no node to open", "0003:0000320F:0000226E", false, true},
        {"supported headset, no node to open", "0003:00000C76:00001630", false, true},
        {"someone else's device, no node to open", "0003:0000046D:0000C077", false, false},
    };
    for (const auto& c : cases) {
        FakeSysfs sysfs;
        auto usb = sysfs.UsbDevice("1-2", 1, "0102");
        auto descriptor = test::MouseCollection(1);
        sysfs.Node(0, sysfs.Interface(usb, 0), FakeSysfs::Uevent(c.hidId), &descriptor,
                   c.deviceNode);
        EXPECT_EQ(SupportedDeviceLacksAccess(sysfs.Root(), sysfs.Dev()), c.expected) << c.what;
    }
    // No hidraw at all (no driver, no devices): nothing to explain.
    FakeSysfs empty;
    EXPECT_FALSE(SupportedDeviceLacksAccess(empty.Root(), empty.Dev()));
}
