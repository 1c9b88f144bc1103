// The mouse page's recoil editor: the patterns live in the mouse's user folder with their factory
// copies in DefaultData, and "send" writes them over the page's command link on the mouse's
// worker.
#include "devices/OrvaneMouseDevice.h"
#include "platform/Folders.h"
#include "recoil/ShootControl.h"

namespace dravik {

void COrvaneMouseDevice::InitRecoilEditor() {
    recoil::CShootControlUI* editor = recoil::FindShootControl(this);
    if (!editor)
        return;
    // On the mouse page the "other settings" tab is the recoil page.
    if (ui::CControlUI* tab = Find("otherset_Op_tab")) {
        tab->SetResourceText(true);
        tab->SetText("op_tab_recoil");
    }
    editor->SetFolders(UserDataFolder(), platform::ProgramFolder() / "DefaultData");
    recoil::ShootEditorHost host;
    host.send = [this](const std::vector<uint8_t>& block,
                       std::function<void(recoil::ShootSend)> done) {
        RunOnWorker<recoil::ShootSend>(
            "", [this, block] { return recoil::SendShootBlock(Link(), block); }, std::move(done));
    };
    editor->SetHost(host);
    editor->Build();
}

}  // namespace dravik
