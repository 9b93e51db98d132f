#include "setup.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace quorvel::setup {

namespace {

    // Static objects are initialised by the thread that starts the process.
    std::thread::id const main_thread_id = std::this_thread::get_id();

    template<typename P>
    std::shared_ptr<P> convert_or_stop(platform::Application& app, panels::PanelManager& manager,
        platform::Window& window, std::string_view failure)
    {
        auto panel = panels::convert_and_register<P>(manager, app, window);
        if (!panel)
            stop(std::string(failure) + ": " + panel.error());
        return *panel;
    }

}

void stop(std::string_view message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
    std::fflush(stderr);
    // Nothing may run after a failed start: no destructors, no pending work.
    std::_Exit(101);
}

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void deep_link_handler(platform::Json const& payload)
{
    // The payload is the JSON text of a list of URLs; the pages turn them into
    // routes, so whether it parses changes nothing here.
    if (payload.is_string()) {
        [[maybe_unused]] auto urls = platform::Json::parse(payload.get<std::string>(), nullptr, false);
    }
}

void apply_panel_settings(panels::Panel& panel)
{
    panel.set_level(panels::panel_window_level);
    panel.set_style_mask(panels::style_mask_non_activating);
    panel.set_collection_behaviour(panels::panel_collection_behaviour);
    panel.set_hides_on_deactivate(false);
}

void setup_focus_bar_panel(std::shared_ptr<panels::FocusBarPanel> const& panel, platform::Application& app)
{
    if (!on_main_thread())
        stop("Must be on main thread");
    auto handler = std::make_shared<panels::FocusBarEventHandler>();
    handler->set_entered([&app](panels::MouseEvent const&) { app.emit(std::string(focus_bar_hover_event), true); });
    handler->set_exited([&app](panels::MouseEvent const&) { app.emit(std::string(focus_bar_hover_event), false); });
    // From here on the panel keeps the handler alive.
    panel->install_event_handler(std::move(handler));
}

void setup_hook(platform::Application& app, panels::PanelManager& manager)
{
    app.listen([](std::string const& event, platform::Json const& payload) {
        if (event == deep_link_event)
            deep_link_handler(payload);
    });

    if (auto* window = app.window("quick-add")) {
        // Sized on the plain window, before it becomes a panel: the whole
        // frame of the main screen, bars included.
        if (auto screen = app.main_screen())
            window->set_frame(screen->frame);
        auto panel = convert_or_stop<panels::QuickAddPanel>(app, manager, *window, "Failed to convert quick-add to panel");
        apply_panel_settings(*panel);
        // WebKit lays out and draws only a page whose window is mapped: each new document
        // of the panel is drawn once out of sight, so that the first shortcut of a session
        // draws as fast as the later ones.
        window->set_load_handler([window] { window->draw_out_of_sight(panels::out_of_sight_limit); });
    }

    auto* focus_bar = app.window("focus-bar");
    if (!focus_bar)
        return;
    auto panel = convert_or_stop<panels::FocusBarPanel>(app, manager, *focus_bar, "Failed to convert focus-bar to panel");
    apply_panel_settings(*panel);
    setup_focus_bar_panel(panel, app);
}

void when_ready(platform::Application& app, panels::PanelManager& manager, std::vector<platform::WindowOptions> const& windows)
{
    for (auto const& definition : windows) {
        if (auto created = app.create_window(definition); !created)
            stop("error while running the application: " + created.error());
    }
    setup_hook(app, manager);
}

void reopen_main(platform::Application& app, platform::WindowOptions const& main_window)
{
    auto* main = app.window(main_window.label);
    if (!main) {
        auto created = app.create_window(main_window);
        if (!created) {
            std::fprintf(stderr, "Failed to open the main window again: %s\n", created.error().c_str());
            return;
        }
        main = *created;
    }
    main->show();
    main->focus();
}

}
