// The floating panels on the real shell: a private Xvfb display with a
// window manager (openbox, which honours the EWMH hints a desktop's does),
// the program's own windows and pages, and the pointer and keyboard driven
// by xdotool.
#include "commands.h"
#include "config/application_configuration.h"
#include "config/shell_options.h"
#include "setup.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Runs a shell command and returns what it printed, without trailing newlines and spaces, so that
// window ids can be compared directly. The exit status is not returned; a caller that needs it has
// the shell echo it. The call blocks, so the main loop does not turn until the command ends.
std::string run(std::string const& command)
{
    std::string out;
    if (auto* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 512> chunk;
        while (auto n = fread(chunk.data(), 1, chunk.size(), pipe))
            out.append(chunk.data(), n);
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Starts a program without waiting for it and returns its process id, which the caller must later
// reap with waitpid. The first element is both the program looked up on the PATH and its own
// argv[0].
pid_t spawn(std::vector<std::string> const& argv)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (auto const& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(args[0], args.data());
        // Reached only if execvp failed. _exit ends the child without running the exit handlers it
        // inherited from the test process.
        _exit(127);
    }
    return pid;
}

// Turns the GLib main loop by hand until the condition holds, so windows, pages and callbacks keep
// working while a test waits. The condition is tested before the deadline, so one that already
// holds returns true at once.
bool spin_until(std::function<bool()> const& condition, std::chrono::milliseconds limit = 15s)
{
    auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        // FALSE means do not block when nothing is pending; otherwise a quiet loop could sleep
        // past the deadline.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return true;
}

void spin_for(std::chrono::milliseconds time)
{
    // The condition never holds, so this runs for the whole time and the false result is ignored.
    spin_until([] { return false; }, time);
}

// Each test gets its own display server, window manager and application. SetUp starts them in that
// order and only stores the work for activation; the test calls body(), which runs the
// application, and the checks execute inside on_activate. TearDown undoes it in reverse.
class FloatingPanels : public testing::Test {
protected:
    void SetUp() override
    {
        // Our own display: the pointer and the stacking order are ours alone.
        // Now and then a new server does not take connections; another one does.
        bool answering = false;
        for (int attempt = 0; attempt < 3 && !answering; ++attempt) {
            // A server left from the previous attempt is stopped and reaped before its id is
            // overwritten.
            if (m_xvfb > 0) {
                kill(m_xvfb, SIGTERM);
                waitpid(m_xvfb, nullptr, 0);
            }
            start_xvfb();
            // The echoed exit status is the last thing printed, so a final 0 means that xprop
            // reached the server. The property itself need not exist yet, since no window manager
            // is running.
            answering = spin_until([] { return run("xprop -root _NET_SUPPORTING_WM_CHECK; echo $?").ends_with("0"); }, 4s);
        }
        ASSERT_TRUE(answering) << "Xvfb on " << m_display << " does not answer: " << run("xprop -root 2>&1 | head -c 300");
        auto wm_ready = [] { return run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; };
        for (int attempt = 0; attempt < 3 && !wm_ready(); ++attempt) {
            m_wm = spawn({ "openbox", "--sm-disable" });
            // waitpid with WNOHANG gives 0 while openbox runs and its id once it has exited, so an
            // early exit ends the wait and leads to the next attempt instead of using up the ten
            // seconds.
            spin_until([&] { return wm_ready() || waitpid(m_wm, nullptr, WNOHANG) == m_wm; }, 10s);
        }
        ASSERT_TRUE(wm_ready()) << "openbox did not start";

        auto configuration = config::generated_context();
        ASSERT_TRUE(configuration) << configuration.error();
        for (auto const& definition : configuration->windows)
            m_windows.push_back(config::window_options(definition));
        // The process id in the name keeps test processes that run at the same time out of each
        // other's data.
        m_data = std::filesystem::temp_directory_path() / ("quorvel-panels-x11-" + std::to_string(getpid()));
        auto options = config::shell_options(*configuration);
        options.application_id = "com.quorvel.tests.panels";
        options.single_instance = false;
        options.data_directory = m_data;
        // Called from within m_app->run(). The windows and the listener are set up before the
        // test's body starts, and quitting afterwards lets run() return to body().
        options.on_activate = [this](platform::Application& app, bool) {
            setup::when_ready(app, m_panels, m_windows);
            app.listen([this](std::string const& event, platform::Json const& payload) {
                if (event == "focus-bar-hover")
                    m_hovers.push_back(payload.get<bool>());
            });
            if (m_body)
                m_body();
            app.quit();
        };
        // The display must be up and DISPLAY set by now, because GTK connects to the display named
        // there.
        auto app = platform::gtk::create_application(std::move(options));
        ASSERT_TRUE(app) << app.error();
        m_app = std::move(*app);
        commands::Context context { .app = *m_app, .panels = m_panels };
        m_app->set_command_dispatcher([context](platform::Invocation const& invocation, platform::Reply const& reply) {
            return commands::command_dispatcher(context, invocation, reply);
        });
    }

    // Starts Xvfb on a display number it picks itself. With -displayfd the server writes that
    // number to the pipe when it is ready, so no number has to be guessed and the read below
    // doubles as the wait.
    void start_xvfb()
    {
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        m_xvfb = fork();
        if (m_xvfb == 0) {
            close(pipe_fds[0]);
            // The descriptor stays open across exec, so its number can be passed to Xvfb as text.
            auto fd = std::to_string(pipe_fds[1]);
            freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        // The parent must drop its copy of the write end: only then does the read return 0 when
        // Xvfb exits without writing, instead of waiting forever.
        close(pipe_fds[1]);
        char number[16] = {};
        ASSERT_GT(read(pipe_fds[0], number, sizeof number - 1), 0) << "Xvfb did not start";
        close(pipe_fds[0]);
        // The number arrives with a newline, which is cut off: "99\n" becomes ":99".
        m_display = ":" + std::string(number, strcspn(number, "\n"));
        // Set in this process so that it reaches openbox, the tools started by run() and GTK
        // alike.
        setenv("DISPLAY", m_display.c_str(), 1);
    }

    void TearDown() override
    {
        // The application goes first, while its display still exists; the window manager then goes
        // before the server.
        m_app.reset();
        for (pid_t pid : { m_wm, m_xvfb }) {
            // An id of -1 means never started. It must be skipped, since kill with -1 signals
            // every process the user may signal.
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
        std::filesystem::remove_all(m_data);
    }

    // Stores the test and runs the application. It returns once on_activate has called the test
    // and quit, so captured references to the caller's locals stay valid throughout.
    void body(std::function<void()> test)
    {
        m_body = std::move(test);
        m_app->run();
    }

    // Waits until the page of the window has started and can reach the bridge.
    void wait_for_page(std::string const& label)
    {
        // The result comes back as JSON text, so the string object arrives with its quotes.
        ASSERT_TRUE(spin_until([&] { return evaluate(label, "typeof window.__TAURI_INTERNALS__") == "\"object\""; }))
            << "the page of " << label << " never started";
    }

    // Runs a script in a window's page and waits for its value as JSON text. The value arrives
    // through a callback, so the main loop has to turn meanwhile. Failures come back as text too,
    // "<timeout>" or "error: …", and so fail a comparison with an expected value.
    std::string evaluate(std::string const& label, std::string const& script)
    {
        std::optional<std::expected<std::string, std::string>> result;
        m_app->window(label)->evaluate_script(script, [&](auto value) { result = std::move(value); });
        if (!spin_until([&] { return result.has_value(); }, 10s))
            return "<timeout>";
        return *result ? **result : "error: " + result->error();
    }

    // A page's call of a command, as the pages make it.
    void invoke_from(std::string const& label, std::string const& command)
    {
        // The trailing true is the script's value in place of the promise, so this does not wait
        // for the command's answer. Callers spin until they see its effect.
        evaluate(label, "window.__TAURI_INTERNALS__.invoke('" + command + "', {}); true");
    }

    // The anchors demand the whole title, so "Focus" does not match a longer title containing it.
    // The id is decimal, and empty when no window matches.
    std::string xid(std::string const& title) { return run("xdotool search --name '^" + title + "$' | head -n1"); }

    // Coordinates are cut to whole pixels. The pause turns the main loop so that the crossing
    // reaches the application before the next move.
    void pointer_to(double x, double y)
    {
        run("xdotool mousemove " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        spin_for(150ms);
    }

    pid_t m_xvfb { -1 };
    pid_t m_wm { -1 };
    std::string m_display;
    std::filesystem::path m_data;
    std::vector<platform::WindowOptions> m_windows;
    panels::PanelManager m_panels;
    std::unique_ptr<platform::Application> m_app;
    std::function<void()> m_body;
    // The hover payloads in order of arrival: true on entering the bar, false on leaving it.
    std::vector<bool> m_hovers;
};

}

TEST_F(FloatingPanels, QuickAddCoversTheScreenTakesTheKeyboardAndStaysAboveANormalWindow)
{
    body([&] {
        wait_for_page("main");
        wait_for_page("quick-add");
        pointer_to(900, 500);
        invoke_from("main", "toggle_quick_add_window");
        auto* quick_add = m_app->window("quick-add");
        // Waits for both views: the program's own flag and a window the X server can find by
        // title.
        ASSERT_TRUE(spin_until([&] { return quick_add->is_visible() && !xid("Quick Add Task").empty(); }));
        spin_for(500ms);
        EXPECT_EQ(quick_add->frame(), (platform::Rect { 0, 0, 1280, 800 }));
        // Asks the X server as well, since the frame above is only what the application reports.
        auto geometry = run("xdotool getwindowgeometry --shell " + xid("Quick Add Task"));
        EXPECT_NE(geometry.find("WIDTH=1280"), std::string::npos) << geometry;
        EXPECT_NE(geometry.find("HEIGHT=800"), std::string::npos) << geometry;

        // Typing reaches the quick-add page.
        EXPECT_EQ(run("xdotool getwindowfocus"), xid("Quick Add Task"));
        // The listener is on the window in the capture phase, so it sees a key before handlers
        // deeper in the page can stop it.
        evaluate("quick-add", "window.__typed = ''; addEventListener('keydown', e => { window.__typed += e.key; }, true); true");
        run("xdotool key q r v");
        ASSERT_TRUE(spin_until([&] { return evaluate("quick-add", "window.__typed") == "\"qrv\""; }, 5s))
            << evaluate("quick-add", "window.__typed");

        // The main window brought forward stays under the panel.
        m_app->window("main")->focus();
        spin_for(500ms);
        auto stacking = run("xprop -root _NET_CLIENT_LIST_STACKING");
        // xdotool prints ids in decimal and xprop in hexadecimal, so printf converts them before
        // the search in the list.
        auto main_at = stacking.find(run("printf '0x%x' " + xid("Quorvel")));
        auto panel_at = stacking.find(run("printf '0x%x' " + xid("Quick Add Task")));
        ASSERT_NE(main_at, std::string::npos) << stacking;
        ASSERT_NE(panel_at, std::string::npos) << stacking;
        // The list runs from bottom to top, so the earlier position in the text is the lower
        // window.
        EXPECT_LT(main_at, panel_at) << "bottom to top: " << stacking;
        auto state = run("xprop -id " + xid("Quick Add Task") + " _NET_WM_STATE");
        for (auto hint : { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" })
            EXPECT_NE(state.find(hint), std::string::npos) << hint << " in " << state;
        // On every workspace: the window manager keeps it on "all desktops".
        EXPECT_EQ(run("xprop -id " + xid("Quick Add Task") + " _NET_WM_DESKTOP"), "_NET_WM_DESKTOP(CARDINAL) = 4294967295");

        invoke_from("main", "toggle_quick_add_window");
        EXPECT_TRUE(spin_until([&] { return !quick_add->is_visible(); }));
    });
}

TEST_F(FloatingPanels, TheFocusBarReportsEachCrossingOnceAndNeverTakesTheKeyboard)
{
    body([&] {
        wait_for_page("main");
        m_app->window("main")->focus();
        spin_for(300ms);
        // Kept for comparison: the keyboard has to be on this same window both before and after
        // the click.
        auto main_xid = xid("Quorvel");
        invoke_from("main", "show_focus_bar");
        auto* focus_bar = m_app->window("focus-bar");
        ASSERT_TRUE(spin_until([&] { return focus_bar->is_visible() && !xid("Focus").empty(); }));
        // The bar's page moves its window to its stored or default place once it has read the monitors;
        // the pointer goes where the window stays.
        auto frame = focus_bar->frame();
        // Ends after eight equal readings in a row, about 2 s without movement, but not before
        // twelve readings, about 3 s, so a late first move is still noticed. Sixty readings, about
        // 15 s, are the upper limit.
        for (int still = 0, waited = 0; (still < 8 || waited < 12) && waited < 60; ++waited) {
            spin_for(250ms);
            auto now = focus_bar->frame();
            still = now == frame ? still + 1 : 0;
            frame = now;
        }
        double cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
        // A point 60 below the bar, or 60 above it if that would leave the 800-high screen. For a
        // bar 36 high at y = 700 this is 796; at y = 710 it would be 806, so 650 is used.
        double outside_y = frame.y + frame.height + 60 < 800 ? frame.y + frame.height + 60 : frame.y - 60;
        pointer_to(cx, outside_y);
        // Moving the pointer out may itself have been reported, so the record starts empty only
        // now.
        m_hovers.clear();

        // Each round enters the bar, moves twice inside it and leaves. The inner moves must report
        // nothing, so two rounds give four entries rather than one per move.
        for (int round = 0; round < 2; ++round) {
            pointer_to(cx, cy);
            pointer_to(cx - frame.width / 4, cy);
            pointer_to(cx + frame.width / 4, cy + 2);
            pointer_to(cx, outside_y);
        }
        EXPECT_EQ(m_hovers, (std::vector { true, false, true, false }));

        // A click on the focus bar leaves the keyboard where it was.
        EXPECT_EQ(run("xdotool getwindowfocus"), main_xid);
        pointer_to(cx, cy);
        run("xdotool click 1");
        // Gives a wrong change of focus time to happen before the check.
        spin_for(300ms);
        EXPECT_EQ(run("xdotool getwindowfocus"), main_xid);

        auto stacking = run("xprop -root _NET_CLIENT_LIST_STACKING");
        EXPECT_LT(stacking.find(run("printf '0x%x' " + main_xid)), stacking.find(run("printf '0x%x' " + xid("Focus"))))
            << "bottom to top: " << stacking;
    });
}
