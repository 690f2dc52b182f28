#pragma once

namespace hartmann::platform {

// Prepares what the back end needs before the first dialog and the first console line.
void StartPlatform();

// What the dialogs and boxes need, without the interactive program's console: for the report
// on the desktop, which shows only a file dialog, boxes and the viewer.
void StartDialogs();

}  // namespace hartmann::platform
