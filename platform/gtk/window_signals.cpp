/*
 * Hooks captureless callbacks onto one window's widget, web view and script message manager, each
 * given the window object as its data pointer. A callback unpacks what the signal carries, then
 * passes it to the window or its backend, which decide what follows. Load commits also advance the
 * window's document number, and the backend learns which document ended by that number. The data
 * pointer is raw, so the window object must stay at its address for as long as these signals can
 * fire.
 */
#include "window_signals.h"

#include "backend.h"
#include "gobject_ptr.h"
#include "web_window.h"

#include <cstdio>
#include <string>

namespace quorvel::platform::gtk {

void connect_window_signals(GtkWebWindow& web_window)
{
    auto* handle = &web_window;
    auto* content = web_window.content();
    g_signal_connect(handle->widget(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* window = static_cast<GtkWebWindow*>(data);
        window->backend().window_destroyed(*window);
    }), handle);

    g_signal_connect(handle->view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* window = static_cast<GtkWebWindow*>(data);
        if (event == WEBKIT_LOAD_COMMITTED) {
            // The first commit returns 0 and reports no ended document. The second returns 1, so
            // document 1 is reported as ended while generation() already says 2.
            if (auto replaced = window->document_committed())
                window->backend().document_ended(*window, replaced);
        }
        // WebKit also ends a failed load with this event, so it does not prove that the page
        // arrived.
        if (event == WEBKIT_LOAD_FINISHED) {
            window->page_loaded();
            window->backend().page_finished(*window);
        }
    }), handle);

    g_signal_connect(handle->view(), "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) -> gboolean {
        auto* window = static_cast<GtkWebWindow*>(data);
        // Other decisions, such as those about responses, are left to WebKit's default handling.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        std::string uri = raw ? raw : "";
        // A request for a new window is refused here whatever its address; the backend only hears
        // of it. TRUE tells WebKit that the decision has been made.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            window->backend().new_window_requested(*window, uri);
            return TRUE;
        }
        if (window->backend().navigation_allowed(*window, uri))
            return FALSE;
        webkit_policy_decision_ignore(decision);
        std::fprintf(stderr, "[shell] refused a navigation away from the shell's pages\n");
        return TRUE;
    }), handle);

    // A page whose web process ended is gone, whatever it registered.
    g_signal_connect(handle->view(), "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
        auto* window = static_cast<GtkWebWindow*>(data);
        // The number is read, not advanced, so the next commit reports the same document again: if
        // document 3 loses its process, both calls carry 3.
        window->backend().document_ended(*window, window->generation());
        window->backend().page_finished(*window);
    }), handle);

    // Reached only when a new window is asked for without a policy
    // decision first; no page ever gets one.
    g_signal_connect(handle->view(), "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer data) -> GtkWidget* {
        auto* window = static_cast<GtkWebWindow*>(data);
        char const* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        window->backend().new_window_requested(*window, raw ? raw : "");
        return nullptr;
    }), handle);

    // The part after "::" must equal the name registered below. Connecting before registering
    // means no message can arrive unheard.
    g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* window = static_cast<GtkWebWindow*>(data);
        auto* value = webkit_javascript_result_get_js_value(result);
        // Messages that are not strings are dropped without an answer to the page.
        if (!jsc_value_is_string(value))
            return;
        // The converted text is a new allocation, freed when this callback returns, so the pointer
        // passed on is good only during the call.
        GCharPtr text(jsc_value_to_string(value));
        window->backend().message_from_page(*window, text.get());
    }), handle);
    webkit_user_content_manager_register_script_message_handler(content, "ipc");

    g_signal_connect(handle->widget(), "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer data) -> gboolean {
        auto* window = static_cast<GtkWebWindow*>(data);
        window->backend().window_moved(*window);
        return FALSE;
    }), handle);

    gtk_widget_add_events(handle->widget(), GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    auto crossing = +[](GtkWidget* widget, GdkEventCrossing* event, gpointer data) -> gboolean {
        // Moving into or out of a child of the window is no crossing of its edge.
        if (event->detail == GDK_NOTIFY_INFERIOR)
            return FALSE;
        bool inside = event->type == GDK_ENTER_NOTIFY;
        // The far edges are outside: in a window 400 wide, x = 399 counts as inside and x = 400
        // does not.
        if (event->mode != GDK_CROSSING_NORMAL) {
            // A grab that starts or ends (a window drag, a menu elsewhere)
            // reports a crossing without the pointer moving: where the
            // pointer really is decides.
            inside = event->x >= 0 && event->y >= 0 && event->x < gtk_widget_get_allocated_width(widget)
                && event->y < gtk_widget_get_allocated_height(widget);
        }
        static_cast<GtkWebWindow*>(data)->pointer_crossed(inside);
        return FALSE;
    };
    g_signal_connect(handle->widget(), "enter-notify-event", G_CALLBACK(crossing), handle);
    g_signal_connect(handle->widget(), "leave-notify-event", G_CALLBACK(crossing), handle);
    // FALSE lets the press go on to the web view; TRUE would keep the click from the page.
    g_signal_connect(handle->view(), "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer data) -> gboolean {
        auto* window = static_cast<GtkWebWindow*>(data);
        window->remember_press(event);
        window->backend().note_user_time(event->time);
        return FALSE;
    }), handle);
    g_signal_connect(handle->view(), "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
        static_cast<GtkWebWindow*>(data)->backend().note_user_time(event->time);
        return FALSE;
    }), handle);
}

}
