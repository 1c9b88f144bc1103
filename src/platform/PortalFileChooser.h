#pragma once
// The desktop portal's FileChooser (org.freedesktop.portal.FileChooser) on the session bus: the
// dialog is the desktop's own and works from a sandbox too.
#include <string>

#include "platform/FileDialog.h"

namespace dravik::platform {

enum class PortalOutcome { Chosen, Cancelled, Unavailable };

struct PortalAnswer {
    PortalOutcome outcome = PortalOutcome::Unavailable;
    std::string path;
};

// Blocks until the user answers or the portal goes away. Unavailable when there is no session
// bus, no portal or no file chooser behind it (the caller then tries the next dialog).
PortalAnswer AskPortalFileChooser(FileDialogMode mode, const FileDialogRequest& request);

}  // namespace dravik::platform
