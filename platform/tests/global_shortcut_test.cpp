// Global shortcuts on a real X server (the test command starts Xvfb): keys are
// sent with xdotool and arrive through the grab on the root window.
#include "core/plugins.h"
#include "headless/headless_application.h"
#include "plugins/global_shortcut.h"
#include "plugins/global_shortcut_plugin.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace shortcut = quorvel::platform::global_shortcut;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the default GLib context without blocking, so that X events are dispatched while the test
// waits. The condition is tested before the clock, so one that already holds succeeds whatever the
// limit. The 2 ms pause keeps the loop from using a whole core.
bool spin_until(std::function<bool()> const& condition, std::chrono::milliseconds limit)
{
    auto const deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return true;
}

// A condition that never holds turns the wait into a full span of event handling. A plain sleep
// would leave events that have arrived undelivered.
void spin_for(std::chrono::milliseconds span)
{
    spin_until([] { return false; }, span);
}

// Runs a program to its end; its standard output, or nothing when it could not start.
std::optional<std::string> run(std::vector<std::string> argv, std::vector<std::string> const& env = {})
{
    // These pointers lead into argv's own strings, which is why argv is taken by value and left
    // alone until the program has run.
    std::vector<char*> args;
    for (auto& arg : argv)
        args.push_back(arg.data());
    // The spawn call finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    gchar** environment = g_get_environ();
    for (auto const& entry : env) {
        // An entry has the form NAME=value and must contain an equals sign. It is split at the
        // first one, so the value may hold more of them. An empty value removes the variable:
        // "DISPLAY=" hides the X display from the program instead of setting it to an empty name.
        auto const eq = entry.find('=');
        auto const value = entry.substr(eq + 1);
        // Both GLib calls may reallocate the list, so the returned pointer has to replace the old
        // one.
        environment = value.empty() ? g_environ_unsetenv(environment, entry.substr(0, eq).c_str())
                                    : g_environ_setenv(environment, entry.substr(0, eq).c_str(), value.c_str(), TRUE);
    }
    gchar* out = nullptr;
    GError* error = nullptr;
    // Blocks until the program ends, without running the test's main loop. The result tells only
    // whether the program could be started: no exit status is asked for, so a program that ends
    // with 1 still has its output returned. The Wayland test below depends on that.
    gboolean const ok = g_spawn_sync(nullptr, args.data(), environment, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
        nullptr, nullptr, &error);
    g_strfreev(environment);
    if (!ok) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::string text = out ? out : "";
    g_free(out);
    return text;
}

// The keys go through the X server, so they meet the grab as typed keys would. When this returns
// xdotool has ended, but the handler has not necessarily run: the caller still has to spin the
// main loop.
void press(std::string const& keys)
{
    ASSERT_TRUE(run({ "xdotool", "key", "--clearmodifiers", keys }).has_value()) << "xdotool is missing";
}

// accelerator is the name the handler was called with, which need not be the spelling sent to
// xdotool.
struct Press {
    std::string accelerator;
    std::string state;
};

// Registrations are made through free functions and so outlive the fixture object. Tests that use
// register_recording() have theirs tracked in m_registered, and TearDown releases them before the
// next test needs the same keys.
class GlobalShortcut : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    }

    // The recording handler captures this fixture, so a registration left behind would call into a
    // destroyed object. The is_registered() check lets a test release its keys itself, or list the
    // same keys twice, without a second release being attempted.
    void TearDown() override
    {
        for (auto const& accelerator : m_registered) {
            if (shortcut::is_registered(accelerator))
                (void)shortcut::unregister_shortcut(accelerator);
        }
    }

    std::expected<void, std::string> register_recording(std::string const& accelerator)
    {
        auto result = shortcut::register_shortcut(accelerator, [this](std::string const& name, shortcut::ShortcutState state) {
            m_presses.push_back({ name, std::string(shortcut::state_name(state)) });
        });
        // Only a successful registration is noted. A refused one may name keys that an earlier
        // registration holds, and releasing them on its behalf would be wrong.
        if (result)
            m_registered.push_back(accelerator);
        return result;
    }

    // Holds one entry for each handler call, whatever the state, so a reported key release would
    // show up as an additional entry.
    std::vector<Press> m_presses;
    std::vector<std::string> m_registered;
};

namespace platform = quorvel::platform;

// The plugin as pages call it, over the in-memory shell: which page holds a
// shortcut, and which page's channel a press reaches.
class GlobalShortcutPlugin : public GlobalShortcut {
protected:
    void SetUp() override
    {
        GlobalShortcut::SetUp();
        // A skip in the base SetUp returns from that function only. Without this check the rest of
        // the setup would go on with no display.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_registry.add(platform::plugins::global_shortcut_plugin()));
        platform::PermissionList permissions;
        // Both windows may call both commands, so a refusal in these tests comes from the
        // ownership of the keys or from the accelerator, not from the permission list.
        for (auto key : { "plugin:global-shortcut|register", "plugin:global-shortcut|unregister" })
            permissions.allowed[key].push_back({ .local_only = true, .windows = { "main", "quick-add" } });
        m_registry.set_permissions(std::move(permissions));
    }

    // These registrations were made through the plugin and are not in m_registered, so they are
    // released by ending their documents. The number 1000 lies above the document numbers used in
    // the tests (1 to 3) and relies on the end of a later document covering the earlier ones.
    void TearDown() override
    {
        // Whatever a test left registered goes with its windows.
        for (auto label : { "main", "quick-add" })
            m_registry.document_ended(m_app, label, 1000);
    }

    // window and document together say which page is calling. The same window with a higher
    // document number stands for the page after a reload.
    platform::CommandResult call(std::string const& window, std::uint64_t document, std::string const& command, platform::Json args)
    {
        std::optional<platform::CommandResult> answer;
        m_registry.dispatch(m_app, { .window_label = window, .command = command, .args = std::move(args), .document = document },
            [&](platform::CommandResult result) { answer = std::move(result); }, {});
        // The main loop is not run here, so only an answer given during dispatch() is seen. A
        // command that answered later would show up as the "<no answer>" error.
        return answer.value_or(std::unexpected(std::string("<no answer>")));
    }

    // channel is the handler name given to the plugin. A press comes back as an event of that
    // name, which lets a test tell two registrations by the same window apart.
    platform::CommandResult take(std::string const& window, std::uint64_t document, std::string const& channel)
    {
        return call(window, document, "plugin:global-shortcut|register",
            { { "shortcuts", { "CommandOrControl+Shift+K" } }, { "handler", channel } });
    }

    // Presses the keys once and answers "<window>:<channel>" for each page that heard it.
    std::vector<std::string> heard_after_a_press()
    {
        // Earlier events are dropped first, so the result belongs to this press alone.
        m_app.clear_events();
        press("ctrl+shift+k");
        // The wait ends at the first event. A test that expects silence spends the full three
        // seconds here.
        spin_until([&] { return !m_app.events().empty(); }, std::chrono::seconds(3));
        // A little more time after the first event, so that a second page hearing the same press
        // would be caught too.
        spin_for(std::chrono::milliseconds(100));
        std::vector<std::string> heard;
        // An event without a target window is written as "*", so a broadcast cannot pass for
        // delivery to a single page.
        for (auto const& event : m_app.events())
            heard.push_back(event.target.value_or("*") + ":" + event.event);
        return heard;
    }

    platform::headless::HeadlessApplication m_app;
    platform::PluginRegistry m_registry;
};

}

TEST(GlobalShortcutAccelerator, TranslatesThePagesAcceleratorsToGrabs)
{
    struct Case {
        char const* accelerator;
        char const* grab;
    };
    // Modifiers come out in a fixed order whatever order they were typed in: "shift+ctrl+k" gives
    // "<Control><Shift>k". Case and the spaces around a plus do not matter. The letter itself
    // becomes lower case, as Shift is expressed by its own modifier, and "/" turns into the key
    // name "slash".
    for (auto const& [accelerator, grab] : std::vector<Case> {
             { "CommandOrControl+Shift+K", "<Control><Shift>k" },
             { "CommandOrControl+K", "<Control>k" },
             { "shift+ctrl+k", "<Control><Shift>k" },
             { "CmdOrCtrl + Alt + Space", "<Control><Alt>space" },
             { "Super+Up", "<Super>Up" },
             { "CommandOrControl+/", "<Control>slash" },
             { "Alt+F12", "<Alt>F12" },
             { "Shift+Backspace", "<Shift>BackSpace" },
             { "Escape", "Escape" },
             { "CommandOrControl+7", "<Control>7" },
         }) {
        auto result = shortcut::to_grab_accelerator(accelerator);
        ASSERT_TRUE(result.has_value()) << accelerator << ": " << result.error();
        EXPECT_EQ(*result, grab) << accelerator;
    }
}

TEST(GlobalShortcutAccelerator, RefusesWhatIsNotAShortcut)
{
    struct Case {
        char const* accelerator;
        char const* why;
    };
    // The last part is read as the key and the parts before it as modifiers. So "K+Ctrl" fails on
    // K as a modifier, "CommandOrControl+" has an empty key, and "CommandOrControl+Shift" ends in
    // a modifier with no key to go with it.
    for (auto const& [accelerator, why] : std::vector<Case> {
             { "", "empty key name" },
             { "CommandOrControl+", "empty key name" },
             { "CommandOrControl+Shift", "needs a key after it" },
             { "Hyper+K", "unknown modifier \"Hyper\"" },
             { "CommandOrControl+Banana", "unknown key \"Banana\"" },
             { "Ctrl+F25", "unknown key \"F25\"" },
             { "K+Ctrl", "unknown modifier \"K\"" },
         }) {
        auto result = shortcut::to_grab_accelerator(accelerator);
        ASSERT_FALSE(result.has_value()) << accelerator;
        EXPECT_NE(result.error().find(why), std::string::npos) << accelerator << ": " << result.error();
        // The common prefix is checked as well as the reason, so that a page can tell the user
        // what kind of error this is.
        EXPECT_NE(result.error().find("Invalid shortcut"), std::string::npos);
    }
}

TEST_F(GlobalShortcut, DeliversAPressOfTheRegisteredKeys)
{
    ASSERT_TRUE(register_recording("CommandOrControl+Shift+K").has_value());
    EXPECT_TRUE(shortcut::is_registered("CommandOrControl+Shift+K"));
    EXPECT_TRUE(shortcut::is_registered("Ctrl+Shift+K")) << "the same keys under another spelling";
    EXPECT_FALSE(shortcut::is_registered("CommandOrControl+K"));

    // Other keys, and the registered key without all its modifiers, do nothing.
    press("ctrl+k");
    // ctrl+k was sent first. Had it fired, it would have left an entry of its own and the count
    // below would not be one.
    press("ctrl+shift+k");
    ASSERT_TRUE(spin_until([&] { return !m_presses.empty(); }, std::chrono::seconds(5))) << "the press never arrived";
    // spin_until() stops at the first press, so this further wait gives a duplicate the time to
    // arrive before the count is taken.
    spin_for(std::chrono::milliseconds(150));
    ASSERT_EQ(m_presses.size(), 1u);
    // The handler gets the spelling used at registration, not the translated grab name.
    EXPECT_EQ(m_presses[0].accelerator, "CommandOrControl+Shift+K");
    EXPECT_EQ(m_presses[0].state, "Pressed");
}

TEST_F(GlobalShortcut, RefusesASecondRegistrationAndReleasesOnUnregister)
{
    ASSERT_TRUE(register_recording("CommandOrControl+Shift+K").has_value());
    // "Ctrl" and "CommandOrControl" translate to the same grab, so this is a second registration
    // of the same keys despite the other spelling.
    auto twice = register_recording("Ctrl+Shift+K");
    ASSERT_FALSE(twice.has_value());
    EXPECT_NE(twice.error().find("already registered"), std::string::npos) << twice.error();

    ASSERT_TRUE(shortcut::unregister_shortcut("CommandOrControl+Shift+K").has_value());
    EXPECT_FALSE(shortcut::is_registered("CommandOrControl+Shift+K"));
    press("ctrl+shift+k");
    // Silence can only be shown by waiting. The loop has to run meanwhile, or a press that did
    // arrive would go unnoticed.
    spin_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(m_presses.empty()) << "a released shortcut still fired";

    // Releasing keys that are not held is reported as an error, not passed over.
    auto again = shortcut::unregister_shortcut("CommandOrControl+Shift+K");
    ASSERT_FALSE(again.has_value());
    EXPECT_NE(again.error().find("not registered"), std::string::npos);

    // Once released the keys can be taken again.
    ASSERT_TRUE(register_recording("CommandOrControl+Shift+K").has_value());
    press("ctrl+shift+k");
    EXPECT_TRUE(spin_until([&] { return m_presses.size() == 1; }, std::chrono::seconds(5)));
}

TEST_F(GlobalShortcut, FailsWhenAnotherProgramHoldsTheKeys)
{
    // The X server tells clients apart by connection, so a second connection from this same
    // process conflicts just as another program would.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    Window root = DefaultRootWindow(other);
    XGrabKey(other, XKeysymToKeycode(other, XK_j), ControlMask | ShiftMask, root, True, GrabModeAsync, GrabModeAsync);
    // XGrabKey only queues its request. XSync waits until the server has handled it, without which
    // the registration below could reach the server first and succeed.
    XSync(other, False);

    auto taken = register_recording("CommandOrControl+Shift+J");
    // Closing the connection ends its grab, so it must come after the attempt to register. It
    // comes before the assertions so that a failing one does not leave the keys taken for later
    // tests.
    XCloseDisplay(other);
    ASSERT_FALSE(taken.has_value());
    EXPECT_NE(taken.error().find("another program"), std::string::npos) << taken.error();
    EXPECT_FALSE(shortcut::is_registered("CommandOrControl+Shift+J"));
}

// Wayland lets no program grab keys for the whole desktop. A headless Weston
// gives the probe a real Wayland display beside the test's X server.
TEST(GlobalShortcutWayland, RegistrationFailsWithAClearError)
{
    auto const runtime = std::filesystem::temp_directory_path() / ("quorvel-wayland-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    // The runtime directory named by XDG_RUNTIME_DIR has to belong to its user alone, so access
    // for everyone else is removed.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::string const socket = "quorvel-test-wayland";

    // Changes a copy of the environment that is given to weston only. The test process keeps its
    // own.
    gchar** environment = g_environ_setenv(g_get_environ(), "XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
    std::vector<std::string> argv { "weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0" };
    std::vector<char*> args;
    for (auto& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    GPid weston = 0;
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the ended process for the waitpid() below. Otherwise GLib
    // could collect it and the process id would no longer be ours to wait for.
    gboolean const started = g_spawn_async(nullptr, args.data(), environment,
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, &weston, &error);
    g_strfreev(environment);
    ASSERT_TRUE(started) << "weston could not start: " << (error ? error->message : "");

    // The socket file is the sign that weston accepts clients. It is looked for every 20 ms for up
    // to ten seconds, and a failure is only noted here so that the cleanup below still runs.
    bool const ready = [&] {
        auto const deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            if (std::filesystem::exists(runtime / socket))
                return true;
            g_usleep(20000);
        }
        return false;
    }();
    // The probe is a process of its own because GTK here may already be using the X display. With
    // DISPLAY removed and the backend set to wayland it cannot fall back to X. It ends with status
    // 1 after printing the error, and run() still returns that text.
    auto output = ready ? run({ QUORVEL_SHORTCUT_PROBE },
                              { "XDG_RUNTIME_DIR=" + runtime.string(), "WAYLAND_DISPLAY=" + socket, "GDK_BACKEND=wayland",
                                  "DISPLAY=" })
                        : std::nullopt;
    ::kill(weston, SIGTERM);
    ::waitpid(weston, nullptr, 0);
    g_spawn_close_pid(weston);
    std::filesystem::remove_all(runtime);

    // The assertions come after weston has been stopped and its directory removed, so a failing
    // one leaves neither behind.
    ASSERT_TRUE(ready) << "weston did not open its socket";
    ASSERT_TRUE(output.has_value());
    EXPECT_NE(output->find("error: Global shortcuts are not available on Wayland"), std::string::npos) << *output;
    EXPECT_NE(output->find("in-window shortcuts still work"), std::string::npos) << *output;
}

TEST_F(GlobalShortcutPlugin, ARegistrationBelongsToThePageThatMadeItAndEndsWithIt)
{
    using Heard = std::vector<std::string>;
    ASSERT_TRUE(take("main", 1, "channel-1"));
    EXPECT_EQ(heard_after_a_press(), Heard { "main:channel-1" });
    EXPECT_NE(m_app.user_time(), 0u) << "the press's time is handed to the shell for the window it raises";

    // The same page registering again (its effect ran twice) takes the keys over.
    ASSERT_TRUE(take("main", 1, "channel-2"));
    EXPECT_EQ(heard_after_a_press(), Heard { "main:channel-2" });

    // Another window cannot take keys that "main" holds.
    auto stolen = take("quick-add", 1, "other");
    // Both pages have document number 1 here, so the number alone cannot identify the owner: the
    // window label counts too.
    ASSERT_FALSE(stolen);
    EXPECT_NE(stolen.error().find("already registered"), std::string::npos) << stolen.error();
    EXPECT_EQ(heard_after_a_press(), Heard { "main:channel-2" });

    // A reload: the first document's registrations go with it, and the new page registers anew.
    m_registry.document_ended(m_app, "main", 1);
    EXPECT_FALSE(shortcut::is_registered("CommandOrControl+Shift+K"));
    ASSERT_TRUE(take("main", 2, "channel-3"));
    EXPECT_EQ(heard_after_a_press(), Heard { "main:channel-3" });

    // A new page that registers before the old one is reported gone keeps its keys.
    ASSERT_TRUE(take("main", 3, "channel-4"));
    // Document 2 ends while document 3 already holds the keys. Releasing by window label alone
    // would take them from the new page.
    m_registry.document_ended(m_app, "main", 2);
    EXPECT_EQ(heard_after_a_press(), Heard { "main:channel-4" });

    // "main" destroyed: the keys are free for another window.
    m_registry.document_ended(m_app, "main", 3);
    // Nobody holds the keys now, so this check waits out its full time limit.
    EXPECT_TRUE(heard_after_a_press().empty());
    ASSERT_TRUE(take("quick-add", 1, "other"));
    EXPECT_EQ(heard_after_a_press(), Heard { "quick-add:other" });
}

TEST_F(GlobalShortcutPlugin, AFailedRegistrationChangesNothing)
{
    ASSERT_TRUE(take("main", 1, "before"));
    // The first shortcut in the list is valid and could be taken over by document 2, but the
    // second cannot be translated. The whole list has to be accepted before anything changes
    // hands, or the first page would lose its keys to a call that failed.
    auto refused = call("main", 2, "plugin:global-shortcut|register",
        { { "shortcuts", { "CommandOrControl+Shift+K", "CommandOrControl+Banana" } }, { "handler", "after" } });
    ASSERT_FALSE(refused);
    EXPECT_EQ(heard_after_a_press(), std::vector<std::string> { "main:before" });
    // Still the first document's: its end releases the keys.
    m_registry.document_ended(m_app, "main", 1);
    // Document 2 never became the owner, so the end of document 1 is enough to free the keys.
    EXPECT_FALSE(shortcut::is_registered("CommandOrControl+Shift+K"));
}
