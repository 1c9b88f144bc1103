// The look review beside screenshots: it names a text cut off by its control, a text without
// glyphs and an image that did not load, and nothing on a window that shows whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "UiTestSupport.h"
#include "ui/Automation.h"
#include "ui/LookReview.h"
#include "ui/PaintManager.h"

using namespace dravik;
using namespace dravik::ui;

namespace {

bool Mentions(const std::vector<std::string>& findings, const std::string& fragment) {
    return std::any_of(findings.begin(), findings.end(),
                       [&](const std::string& f) { return f.find(fragment) != std::string::npos; });
}

}  // namespace

TEST(LookReview, NamesCutTextsMissingGlyphsAndImagesThatFailed) {
    auto& rm = CResourceManager::GetInstance();
    rm.SetResourcePath(test::TestSkinPath());
    ASSERT_TRUE(rm.LoadResource("res.xml"));
    test::RecordingWindow wnd;
    wnd.Create(0, "Test", WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 300);
    CPaintManagerUI& pm = wnd.GetPaintManager();
    AutomationDriver::Settle();
    EXPECT_EQ(ReviewLook(pm), std::vector<std::string>{});

    const std::string longText = "A caption far too long for an eighty pixel button";
    pm.FindControl("btn")->SetText(longText);
    pm.FindControl("pagebtn")->SetText("\xF3\xB0\x80\x80");  // U+F0000: no font has it
    pm.FindControl("page")->SetBkImage("file='no/such/picture.svg'");
    for (double dpi : {96, 144}) {
        pm.SetDPI(static_cast<int>(dpi));
        AutomationDriver::Settle();
        auto findings = ReviewLook(pm);
        EXPECT_TRUE(Mentions(findings, "\"" + longText + "\" is ")) << dpi;
        EXPECT_TRUE(Mentions(findings, "characters without a glyph")) << dpi;
        EXPECT_TRUE(Mentions(findings, "image no/such/picture.svg could not be loaded")) << dpi;
        EXPECT_EQ(findings.size(), 3u) << dpi;
    }
    wnd.DestroyWindow();
}
