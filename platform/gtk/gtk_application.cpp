/*
 * Builds the GTK backend from its options and gives tools access to the native objects behind a
 * window. Creation checks the options and completes the plugin registry before the backend takes
 * both over. Snapshots are asynchronous: the call returns at once, and the outcome reaches the
 * callback later from the main loop.
 */
#include "gtk_application.h"

#include "backend.h"
#include "gobject_ptr.h"
#include "web_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace quorvel::platform::gtk {

std::expected<std::unique_ptr<Application>, std::string> create_application(GtkBackendOptions options)
{
    // An id without a dot, such as "app", is refused here.
    if (!g_application_id_is_valid(options.application_id.c_str()))
        return std::unexpected("Invalid application id: " + options.application_id);
    // These follow the program's own plugins in the registry; the first one refused ends creation
    // before a backend exists.
    for (auto& plugin : { event_plugin(), app_plugin(options.identity), window_plugin() }) {
        if (auto added = options.plugins.add(plugin); !added)
            return std::unexpected(added.error());
    }
    return std::make_unique<GtkBackend>(std::move(options));
}

// The cast is unchecked, so the window must be a GtkWebWindow; the caller gets no reference of its
// own.
GtkWindow* native_window(Window& window)
{
    return GTK_WINDOW(static_cast<GtkWebWindow&>(window).widget());
}

WebKitWebView* native_view(Window& window)
{
    return static_cast<GtkWebWindow&>(window).view();
}

void save_snapshot(Window& window, std::string path, std::function<void(std::expected<void, std::string>)> done)
{
    auto* view = static_cast<GtkWebWindow&>(window).view();
    struct Request {
        std::string path;
        std::function<void(std::expected<void, std::string>)> done;
    };
    // The request must outlive this call; the callback's unique_ptr frees it on every path.
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Request> request(static_cast<Request*>(data));
            GError* raw_error = nullptr;
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &raw_error);
            // Owned only now, because the finish call above fills raw_error.
            GErrorPtr error(raw_error);
            if (!surface) {
                request->done(std::unexpected(std::string(error ? error->message : "snapshot failed")));
                return;
            }
            auto status = cairo_surface_write_to_png(surface, request->path.c_str());
            cairo_surface_destroy(surface);
            if (status != CAIRO_STATUS_SUCCESS)
                request->done(std::unexpected(std::string(cairo_status_to_string(status))));
            else
                request->done({});
        },
        new Request { std::move(path), std::move(done) });
}

}
