#include "shell_options.h"

namespace quorvel::config {

platform::gtk::GtkBackendOptions shell_options(ApplicationConfiguration const& config)
{
    platform::gtk::GtkBackendOptions options;
    // GApplication's id, even though the configuration keeps the GTK id
    // switch off: single-instance hand-over of deep links needs it on Linux.
    options.application_id = config.identifier;
    options.assets = asset_resolver();
    options.plugins.set_permissions(config.permissions);
    options.plugin_settings = config.plugins;
    options.identity = app_identity(config);
    options.default_icon = config.default_window_icon;
    return options;
}

}
