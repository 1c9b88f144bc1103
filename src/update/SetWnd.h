#pragma once
// CSetWnd: the modal settings window. It holds the language selector and the list of installed
// versions (the firmware of each connected device and the program itself). The rows are
// prepared by a worker and built on the UI thread.
#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WorkerThread.h"
#include "ui/WindowImplBase.h"
#include "update/VersionTable.h"

namespace dravik {

class CUpdateInfoListItemUI;

inline constexpr uint32_t kMsgSetWndLanguage = 0xC11;    // also: the main window switches language
inline constexpr uint32_t kMsgUpdateNoticeDone = 0xC16;  // to the main window
inline constexpr uint32_t kMsgSetWndRowsReady = 0xC20;   // private: prepared rows are waiting

class CSetWnd : public ui::WindowImplBase {
  public:
    struct OpenArgs {
        ui::HWND owner = 0;
        int dpi = 96;
        int languageIndex = -1;  // -1: the language now loaded
        std::vector<VersionEntry> entries;
        bool centred = true;  // else beside the owner's right edge, under its title bar
        std::filesystem::path languageConfig;  // "Language.config"
    };
    // Builds and runs the window modally unless heldHandle names an open settings window;
    // heldHandle is set while it runs and cleared afterwards.
    static void Open(OpenArgs args, ui::HWND& heldHandle);
    // The DPI the window takes for a requested one (48 to 192 in steps of 24, else 96).
    static int CheckedDpi(int dpi);
    // The index in the language list of the language now loaded; -1 when none matches.
    static int LoadedLanguageIndex(const std::filesystem::path& languageConfig);

    std::string GetWindowClassName() const override { return "SetWnd"; }
    std::string GetSkinFile() override { return "setwnd.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    int64_t HandleCustomMessage(uint32_t msg, uint64_t wParam, int64_t lParam,
                                bool& handled) override;
    void OnFinalMessage(ui::HWND) override;

    int StatusState() const { return status_; }
    const std::string& LastUpdateDate() const { return lastDate_; }
    int RowCount() const { return rowCount_; }
    // Stops the workers (signal, bounded wait, trace); a second call does nothing.
    void StopWorkers();

  private:
    struct RowRecord {
        int status = 0;
        std::string name, versionText, newVersionText, userData;
        std::filesystem::path downloadPath;
    };
    void OnWindowInit();
    void FillLanguageCombo();
    void StartListFiller();
    void BuildPreparedRows();
    void SetStatusLine(int state);
    void OnRowCheckChanged();
    void OnUpdateConfirmed();
    std::vector<CUpdateInfoListItemUI*> Rows();
    void SwapZoomButtons(bool zoomed);

    OpenArgs args_;
    ui::CControlUI* closeBtn_ = nullptr;
    ui::CControlUI* maxBtn_ = nullptr;
    ui::CControlUI* restoreBtn_ = nullptr;
    ui::CControlUI* minBtn_ = nullptr;
    ui::CControlUI* menuBtn_ = nullptr;
    ui::CControlUI* laterBtn_ = nullptr;
    ui::CContainerUI* list_ = nullptr;
    ui::CControlUI* combo_ = nullptr;
    int rowCount_ = 0;
    int status_ = 0;
    bool zoomed_ = false;
    std::string lastDate_;
    std::array<std::unique_ptr<platform::WorkerThread>, 3> workers_;
    bool workersStopped_ = false;
    // Rows the filler prepared and the UI thread has not built yet.
    std::mutex preparedMutex_;
    std::vector<RowRecord> prepared_;
    std::vector<RowRecord> records_;
};

}  // namespace dravik
