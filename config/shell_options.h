#pragma once

#include "application_configuration.h"

#include "platform/gtk/gtk_application.h"

namespace quorvel::config {

// The GTK shell's options as the configuration sets them: identity, the
// embedded assets, the permission lists, the plugin settings and the window
// icon. The program adds its plugins to `plugins` and its start-up hooks.
platform::gtk::GtkBackendOptions shell_options(ApplicationConfiguration const&);

}
