#pragma once

namespace quorvel::platform::gtk {

// Environment settings that work around problems of the system's WebKitGTK.
// Called once, before GTK starts.
void apply_runtime_workarounds();

}
