#pragma once

namespace hartmann::platform {

// Prepares what the back end needs before the first dialog and the first console line.
void StartPlatform();

}  // namespace hartmann::platform
