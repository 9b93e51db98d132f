#include "notifications.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>

using namespace quorvel;

namespace {

// GDBus checks incoming calls against this description before they reach `call`, which can
// therefore unpack Notify's arguments with a fixed format and needs no branch for unknown methods.
constexpr char const* introspection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  </interface>
</node>)";

// The desktop's notification service, on the session bus the test command
// provides, running on a thread of its own so the library's blocking call
// can reach it.
class NotificationService {
public:
    struct Shown {
        std::string app_name, summary, body;
    };

    NotificationService()
    {
        // Started in the constructor's body because m_thread is declared first: from an
        // initialiser list the thread could run before the mutex, the condition and the flags
        // exist.
        m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        // Waiting on the flags, not on the signal alone, covers a bus answer that comes before
        // this line. A refused name ends the wait too, and the caller tells the two apart with
        // owned().
        m_ready.wait(lock, [&] { return m_owned || m_failed; });
    }

    ~NotificationService()
    {
        // The flags are set from callbacks the running loop dispatches, so after construction
        // m_loop is set and running, and this quit cannot come too early. The join then lets run()
        // finish its cleanup before the members go.
        g_main_loop_quit(m_loop);
        m_thread.join();
    }

    bool owned() const { return m_owned; }

    // Returns a copy made under the lock, so the caller can look through it while the service
    // thread adds more.
    std::vector<Shown> shown()
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    void run()
    {
        auto* context = g_main_context_new();
        // Must come before the registration and the name request: GDBus delivers their callbacks
        // to the context that is the thread's default at that moment. Without it they would go to
        // the process's default context, which this loop does not run.
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        auto* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        auto* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static GDBusInterfaceVTable const vtable { &NotificationService::call, nullptr, nullptr, {} };
        // Registered before the name is requested, so a client that sees the name finds the object
        // already answering.
        g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this, nullptr, nullptr);
        // Without flags the service does not push out an existing owner. If another process holds
        // the name, the second callback runs and sets m_failed.
        auto owner = g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, char const*, gpointer self) {
                auto* service = static_cast<NotificationService*>(self);
                std::lock_guard lock(service->m_mutex);
                service->m_owned = true;
                service->m_ready.notify_all();
            },
            [](GDBusConnection*, char const*, gpointer self) {
                auto* service = static_cast<NotificationService*>(self);
                std::lock_guard lock(service->m_mutex);
                service->m_failed = true;
                service->m_ready.notify_all();
            },
            this, nullptr);
        g_main_loop_run(m_loop);
        g_bus_unown_name(owner);
        g_dbus_node_info_unref(info);
        g_object_unref(bus);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void call(GDBusConnection*, char const*, char const*, char const*, char const* method, GVariant* parameters,
        GDBusMethodInvocation* invocation, gpointer self)
    {
        auto* service = static_cast<NotificationService*>(self);
        if (std::string(method) == "Notify") {
            char const *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            // `&s` lends pointers into `parameters`, so nothing is freed here. The three nulls
            // skip the actions, the hints and the timeout.
            g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr, nullptr, nullptr);
            {
                // Recorded before the reply goes out, so a sender that waits for its answer finds
                // the entry in shown() as soon as it returns. The braces release the lock before
                // replying.
                std::lock_guard lock(service->m_mutex);
                service->m_shown.push_back({ app, summary, body });
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
        } else if (std::string(method) == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "quorvel", "1", "1.2"));
        } else {
            // GetCapabilities is the one declared method left for this branch. `^as` reads a
            // null-terminated array, so a lone null is an empty list.
            char const* none[] = { nullptr };
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", none));
        }
    }

    std::thread m_thread;
    GMainLoop* m_loop { nullptr };
    // Guards m_owned, m_failed and m_shown where the service thread writes them.
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_owned { false };
    bool m_failed { false };
    std::vector<Shown> m_shown;
};

}

// One test: the service's name is the same for every process on the bus.
TEST(SendNotification, FailsWithoutANotificationServiceAndReachesOneWhenThereIs)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus (run under scripts/test-env.sh)";

    // Has to run before the service below exists, since this half needs the name to have no owner.
    auto missing = notifications::send_notification("Sync", "Calendars are up to date");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Failed to send notification: ")) << missing.error();
    // Longer than the bare prefix means that a reason follows it.
    EXPECT_GT(missing.error().size(), std::string("Failed to send notification: ").size());

    NotificationService service;
    ASSERT_TRUE(service.owned());
    auto shown = notifications::send_notification("Sync", "Calendars are up to date");
    ASSERT_TRUE(shown) << shown.error();
    // Exactly one entry: the send that failed earlier was not delivered late, and this one was not
    // delivered twice.
    ASSERT_EQ(service.shown().size(), 1u);
    EXPECT_EQ(service.shown()[0].app_name, "Quorvel");
    EXPECT_EQ(service.shown()[0].summary, "Sync");
    EXPECT_EQ(service.shown()[0].body, "Calendars are up to date");
}
