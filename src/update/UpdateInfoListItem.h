#pragma once
// CUpdateInfoListItemUI: one row of the settings window's version list. It shows a component's
// name (an option button that ticks the row for an update), its installed version, the new
// version when one is known, and a status text with its progress or done mark.
#include <string>

#include "ui/BasicControls.h"
#include "ui/ListControls.h"

namespace dravik {

class CUpdateInfoListItemUI : public ui::CListContainerElementUI {
  public:
    // The layout every row is built from (a file of the skin folder).
    static constexpr const char* kLayout = "XML/CustomControlXML/device_Update_list_item.xml";
    static constexpr int kRowHeight = 50;

    // Builds a row from its layout; nullptr when the layout cannot be built.
    static CUpdateInfoListItemUI* CreateFromLayout();

    std::string GetClass() const override { return "UpdateInfoListItemUI"; }
    void* GetInterface(const std::string& name) override;
    void DoEvent(ui::TEventUI& event) override;
    void DoPaint(ui::Painter& painter, const ui::Rect& clip) override;

    // Statuses 0-8 (see the row status table in SetStatus); others change nothing.
    void SetStatus(int status);
    int GetStatus() const { return status_; }
    void SetRowName(const std::string& name);
    void SetOldVersion(const std::string& text);
    // The new version; "updateRev" is hidden while the text is empty.
    void SetNewVersion(const std::string& text);
    void SetProgress(int percent);
    bool IsChecked();
    void SetChecked(bool on);
    void SetItemEnabled(bool on);
    bool IsHot() const { return hot_; }

  private:
    ui::CControlUI* Part(const char* name, ui::CControlUI*& cache);
    void ShowProgress(bool on);

    ui::CControlUI *name_ = nullptr, *oldRev_ = nullptr, *newRev_ = nullptr, *statusText_ = nullptr,
                   *progressGroup_ = nullptr, *progressValue_ = nullptr, *doneMark_ = nullptr;
    int status_ = 0;
    int progress_ = 0;
    bool hot_ = false;
};

}  // namespace dravik
