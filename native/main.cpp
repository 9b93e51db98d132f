#include "platform/core/directory_assets.h"
#include "platform/gtk/gtk_application.h"

#include <cstdio>
#include <cstdlib>

using namespace quorvel;

int main()
{
    char const* web_dir = std::getenv("QUORVEL_WEB_DIR");
    platform::gtk::GtkBackendOptions options;
    options.assets = platform::directory_assets(web_dir ? web_dir : QUORVEL_WEB_EXPORT);
    options.on_activate = [](platform::Application& app, bool first) {
        if (!first) {
            if (auto* main = app.window("main"))
                main->focus();
            return;
        }
        auto created = app.create_window({
            .label = "main",
            .url = "index.html",
            .title = "Quorvel",
            .size = { 1200, 800 },
            .min_size = platform::Size { 800, 600 },
            .center = true,
        });
        if (!created)
            std::fprintf(stderr, "%s\n", created.error().c_str());
    };
    auto app = platform::gtk::create_application(std::move(options));
    if (!app) {
        std::fprintf(stderr, "%s\n", app.error().c_str());
        return 1;
    }
    return (*app)->run();
}
