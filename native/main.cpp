#include "main.h"

#include "commands.h"
#include "config/application_configuration.h"
#include "config/shell_options.h"
#include "platform/gtk/gtk_application.h"
#include "notifications.h"
#include "platform/plugins/global_shortcut_plugin.h"
#include "platform/plugins/notification_plugin.h"
#include "platform/plugins/process_plugin.h"
#include "platform/plugins/shell_plugin.h"
#include "updater/updater_plugin.h"

#include <gio/gio.h>
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quorvel {

namespace {

    struct ThreadBody {
        std::string name;
        std::function<void()> const* body;
    };

    void* thread_main(void* data)
    {
        auto const& body = *static_cast<ThreadBody*>(data);
        pthread_setname_np(pthread_self(), body.name.c_str());
        (*body.body)();
        return nullptr;
    }

}

bool run_on_own_thread(char const* name, std::size_t stack_size, std::function<void()> const& body)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    ThreadBody data { name, &body };
    pthread_t thread;
    bool created = pthread_attr_setstacksize(&attributes, stack_size) == 0
        && pthread_create(&thread, &attributes, thread_main, &data) == 0;
    pthread_attr_destroy(&attributes);
    if (!created)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

void register_plugins(platform::PluginRegistry& plugins, std::shared_ptr<panels::PanelManager> panel_manager, std::string const& version)
{
    std::vector<platform::Plugin> ordered;
    ordered.push_back(platform::plugins::shell_plugin()); // opens addresses in the default browser
    ordered.push_back(platform::plugins::notification_plugin(notifications::send_notification));
    ordered.push_back(platform::plugins::global_shortcut_plugin()); // none at start: the pages register theirs
    ordered.push_back({ .name = "deep-link" });
    ordered.push_back({ .name = "panels", .state = std::move(panel_manager) });
    // The process plugin takes the program's name first: the tree an update replaces is that program's.
    auto process = platform::plugins::process_plugin();
    ordered.push_back(updater::updater_plugin({ .current_version = version, .program = platform::plugins::remembered_program() }));
    ordered.push_back(std::move(process));
    for (auto& plugin : ordered) {
        if (auto added = plugins.add(std::move(plugin)); !added)
            setup::stop("error while running the application: " + added.error());
    }
}

namespace {

    // Addresses of the program's own scheme, as a second start or the desktop hands them over.
    std::vector<std::string> deep_links(std::vector<std::string> const& uris)
    {
        std::vector<std::string> links;
        for (auto const& uri : uris) {
            if (uri.starts_with("quorvel://"))
                links.push_back(uri);
        }
        return links;
    }

}

int main(std::vector<std::string> arguments, StartupObserver observer)
{
    auto configuration = build_configuration([] { return config::generated_context(); });
    auto panel_manager = std::make_shared<panels::PanelManager>();
    platform::PluginRegistry plugins;
    register_plugins(plugins, panel_manager, configuration.version);
    std::vector<platform::WindowOptions> windows;
    for (auto const& definition : configuration.windows) {
        if (definition.create_at_start)
            windows.push_back(config::window_options(definition));
    }

    auto options = config::shell_options(configuration);
    if (observer.plugin_settings)
        observer.plugin_settings(options.plugin_settings);
    options.arguments = std::move(arguments);
    // The focus bar follows main at once, whatever main's page is busy with:
    // it shows a new focus while main still draws it.
    options.separate_processes = { "focus-bar" };
    // The panels' pages load once main's has: until then they would take the
    // web processes from the page the user is waiting for.
    options.first_page_window = "main";
    plugins.set_permissions(options.plugins.permissions());
    options.plugins = std::move(plugins);
    options.on_activate = [&](platform::Application& app, bool first) {
        if (!first) {
            auto main = std::ranges::find(windows, std::string("main"), &platform::WindowOptions::label);
            if (main != windows.end())
                setup::reopen_main(app, *main);
            return;
        }
        // Closing "main" does not end the program: it keeps running with its
        // panels, and starting it again brings "main" back.
        g_application_hold(g_application_get_default());
        setup::when_ready(app, *panel_manager, windows);
        if (observer.ready)
            observer.ready(app);
    };
    options.on_open = [](platform::Application& app, std::vector<std::string> const& uris) {
        if (auto links = deep_links(uris); !links.empty())
            app.emit(std::string(setup::deep_link_event), platform::Json(links));
    };

    auto app = platform::gtk::create_application(std::move(options));
    if (!app)
        setup::stop("error while running the application: " + app.error());
    commands::Context context { .app = **app, .panels = *panel_manager };
    (*app)->set_command_dispatcher([context](platform::Invocation const& invocation, platform::Reply const& reply) {
        return commands::command_dispatcher(context, invocation, reply);
    });
    return (*app)->run();
}

}
