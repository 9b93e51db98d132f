// The smallest WebKitGTK program that shows a page the way the shell does:
// one window, one web view, a blank page served from a custom scheme. What
// the shell's start-up time and memory are compared with. Prints
// "loaded <ns>" and "ready" when the page has finished loading.
#include "platform/gtk/compat.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long long now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void serve(WebKitURISchemeRequest* request, gpointer)
{
    static char const page[] = "<!doctype html><html><head><title>blank</title></head><body></body></html>";
    auto* bytes = g_bytes_new_static(page, sizeof page - 1);
    auto* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}

int main(int argc, char** argv)
{
    // The same environment the shell gives WebKit.
    quorvel::platform::gtk::apply_runtime_workarounds();
    gtk_init(&argc, &argv);
    std::string base = std::string(g_get_user_data_dir()) + "/quorvel-minimal-webview";
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
        "base-data-directory", base.c_str(), "base-cache-directory", (base + "/cache").c_str(), nullptr));
    auto* context = webkit_web_context_new_with_website_data_manager(manager);
    webkit_web_context_register_uri_scheme(context, "minimal-app", serve, nullptr, nullptr);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
        if (event != WEBKIT_LOAD_FINISHED)
            return;
        std::printf("loaded %lld\nready\n", now_ns());
        std::fflush(stdout);
    }), nullptr);
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(view, "minimal-app://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
