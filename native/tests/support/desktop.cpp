/*
 * Gives the native tests a private X display and ways to look at what appears on it. A display is
 * started as child processes, with `DISPLAY` pointed at it, so the tools called later through
 * `run` and the X connections opened by default reach the same server. The processes are kept in
 * start order and stopped in reverse by the destructor. Window lookups and screenshots go through
 * command-line tools, while the screen watcher reads pixels over its own X connection in a
 * background thread and analyses them afterwards.
 */
#include "desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::tests {

// The braces make the redirection cover the whole command list, not just its last part. The exit
// status is dropped and a pipe that cannot be opened gives an empty string, so callers who need
// success have the command print it, with `echo $?` or `&& echo ok`.
std::string run(std::string const& command)
{
    std::string out;
    if (auto* pipe = popen(("{ " + command + "; } 2>/dev/null").c_str(), "r")) {
        std::array<char, 512> chunk;
        while (auto n = fread(chunk.data(), 1, chunk.size(), pipe))
            out.append(chunk.data(), n);
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Returns the child's pid, or -1 when the fork fails. A program that cannot be executed is not
// reported here: the child then ends with status 127. If the log cannot be opened, the child keeps
// the inherited output.
pid_t spawn(std::vector<std::string> const& argv, std::filesystem::path const& log)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (auto const& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            close(out);
        }
        // Its own process group, so that what it starts in turn ends with it.
        setpgid(0, 0);
        execvp(args[0], args.data());
        // `_exit` leaves without running the parent's exit handlers or flushing its copied stdio
        // buffers a second time.
        _exit(127);
    }
    return pid;
}

void stop(pid_t& pid)
{
    // Zero or a negative pid must not reach `kill`, where 0 means the caller's own group and -1
    // means every process it may signal.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    // Signals went to the group and to the process itself, as the child may not have made its
    // group yet. It now gets up to 200 waits of 10 ms, about 2 seconds, to end.
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        g_usleep(10000);
    // If the loop already reaped the child, this call returns -1 and not 0, so no kill is sent to
    // a pid that is gone.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The caller's variable is reset, so stopping it again does nothing.
    pid = -1;
}

// Keeps the default GLib context running while it waits, so that events can make the condition
// true. The condition is tested before the deadline, so one that already holds succeeds even with
// a limit of zero.
bool spin_until(std::function<bool()> const& condition, std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return true;
}

void spin_for(std::chrono::milliseconds time)
{
    // The condition never holds, so the full time passes and the false result is expected.
    spin_until([] { return false; }, time);
}

namespace {

    // Unlike `spin_until`, this dispatches no GLib events. The deadline is checked only between
    // calls, so a condition that runs a slow command can overrun the limit.
    bool wait_until(std::function<bool()> const& condition, std::chrono::milliseconds limit)
    {
        auto deadline = Clock::now() + limit;
        while (!condition()) {
            if (Clock::now() > deadline)
                return false;
            g_usleep(20000);
        }
        return true;
    }

    // Starts Xvfb on a display number it picks itself; answers ":N".
    std::expected<std::pair<pid_t, std::string>, std::string> start_xvfb(int width, int height)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return std::unexpected(std::string("no pipe for Xvfb"));
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            setpgid(0, 0);
            auto fd = std::to_string(fds[1]);
            auto screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        // The parent's copy of the write end must go, or `read` would wait forever when Xvfb dies
        // without writing: end of file comes only once every write end is closed.
        close(fds[1]);
        char number[16] = {};
        auto got = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (got <= 0) {
            waitpid(pid, nullptr, 0);
            return std::unexpected(std::string("Xvfb did not start"));
        }
        // Xvfb writes the number followed by a newline, so "99\n" becomes ":99". The buffer is
        // zeroed and read one byte short, which keeps it terminated for `strcspn`.
        return std::pair { pid, ":" + std::string(number, strcspn(number, "\n")) };
    }

    bool answers(std::string const& display)
    {
        // Only the exit status counts, that is, whether the server can be queried. The property
        // itself may be absent, as no window manager runs yet when this is asked.
        return run("DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null; echo $?") == "0";
    }

}

// A server that cannot be launched ends the attempt at once; one that runs but does not answer
// within 4 seconds is stopped and replaced, up to three tries. On a later error return, the
// destructor of `display` stops what was already recorded.
std::expected<std::unique_ptr<PrivateDisplay>, std::string> PrivateDisplay::start(Options options)
{
    std::unique_ptr<PrivateDisplay> display(new PrivateDisplay);
    // Now and then a new server does not take connections; another one does.
    for (int attempt = 0; attempt < 3 && display->m_name.empty(); ++attempt) {
        auto xvfb = start_xvfb(options.width, options.height);
        if (!xvfb)
            return std::unexpected(xvfb.error());
        if (wait_until([&] { return answers(xvfb->second); }, 4s)) {
            display->m_processes.push_back(xvfb->first);
            display->m_name = xvfb->second;
        } else {
            stop(xvfb->first);
        }
    }
    if (display->m_name.empty())
        return std::unexpected(std::string("Xvfb does not answer"));
    // Set before the window manager starts, since both openbox and the `xprop` check take the
    // display from the environment.
    setenv("DISPLAY", display->m_name.c_str(), 1);

    if (options.window_manager) {
        auto wm_ready = [] { return run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; };
        for (int attempt = 0; attempt < 3 && !wm_ready(); ++attempt) {
            pid_t wm = spawn({ "openbox", "--sm-disable" });
            // The wait also ends when openbox exits early, so a failed start does not cost the
            // full 10 seconds. The second `wm_ready` tells the two outcomes apart.
            if (wait_until([&] { return wm_ready() || waitpid(wm, nullptr, WNOHANG) == wm; }, 10s) && wm_ready())
                display->m_processes.push_back(wm);
            else
                stop(wm);
        }
        if (!wm_ready())
            return std::unexpected(std::string("openbox did not start"));
    }
    return display;
}

std::expected<std::unique_ptr<PrivateDisplay>, std::string> PrivateDisplay::two_monitors(int width, int height)
{
    // A nested Weston now and then fails to bring its Xwayland up; a second start does.
    std::string why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto display = start_two_monitors(width, height);
        if (display)
            return display;
        why = display.error();
    }
    return std::unexpected(why);
}

// Builds three layers: an Xvfb twice the monitor width, Weston drawing its two outputs as windows
// on it, and the Xwayland inside Weston that the tests use. `m_name` is the inner display and
// `m_outer_name` the Xvfb. Each process is recorded as soon as it starts, so any error return
// stops it through the destructor.
std::expected<std::unique_ptr<PrivateDisplay>, std::string> PrivateDisplay::start_two_monitors(int width, int height)
{
    std::unique_ptr<PrivateDisplay> display(new PrivateDisplay);
    auto xvfb = start_xvfb(2 * width, height);
    if (!xvfb)
        return std::unexpected(xvfb.error());
    display->m_processes.push_back(xvfb->first);
    if (!wait_until([&] { return answers(xvfb->second); }, 4s))
        return std::unexpected("Xvfb on " + xvfb->second + " does not answer");

    // Weston wants a private runtime folder for its socket.
    char const* inherited = std::getenv("XDG_RUNTIME_DIR");
    static int started = 0;
    // Process id plus counter, such as "4711-2" for the second start, keeps folders and sockets
    // apart between retries and between test processes running side by side.
    auto unique = std::to_string(getpid()) + "-" + std::to_string(++started);
    display->m_runtime = std::filesystem::temp_directory_path() / ("quorvel-weston-" + unique);
    std::filesystem::create_directories(display->m_runtime);
    std::filesystem::permissions(display->m_runtime, std::filesystem::perms::owner_all);
    // An inherited runtime folder is preferred for the socket, but the log stays in `m_runtime`.
    // Only `m_runtime` is deleted later, so the inherited folder is left alone.
    auto runtime = inherited ? std::filesystem::path(inherited) : display->m_runtime;
    auto log = display->m_runtime / "weston.log";
    auto socket = "quorvel-weston-" + unique;
    display->m_processes.push_back(spawn({ "env", "DISPLAY=" + xvfb->second, "XDG_RUNTIME_DIR=" + runtime.string(), "weston",
        "--backend=x11-backend.so", "--output-count=2", "--width=" + std::to_string(width), "--height=" + std::to_string(height),
        "--xwayland", "--idle-time=0", "--socket=" + socket, "--log=" + log.string() }));

    // Weston says where its Xwayland listens; the server itself starts on the first connection.
    std::regex const listening { R"(xserver listening on display (:\d+))" };
    std::string name;
    // The log is read again from its beginning on each poll. The text needs a named variable
    // because the match results point into it.
    wait_until([&] {
        std::ifstream file(log);
        std::stringstream text;
        text << file.rdbuf();
        auto content = text.str();
        std::smatch found;
        if (std::regex_search(content, found, listening))
            name = found[1];
        return !name.empty();
    }, 20s);
    if (name.empty()) {
        std::ifstream file(log);
        std::stringstream text;
        text << file.rdbuf();
        return std::unexpected("Weston started no Xwayland: " + text.str().substr(0, 2000));
    }
    display->m_name = name;
    display->m_outer_name = xvfb->second;
    {
        std::ifstream file(log);
        std::stringstream text;
        text << file.rdbuf();
        auto content = text.str();
        std::regex const output { R"(x11 output \d+x\d+, window id (\d+))" };
        for (std::sregex_iterator it(content.begin(), content.end(), output), end; it != end; ++it)
            display->m_monitor_windows.push_back((*it)[1]);
    }
    // The monitors' windows side by side on the Xvfb, as the monitors are: each can then be seen whole.
    for (std::size_t i = 0; i < display->m_monitor_windows.size(); ++i)
        run("DISPLAY=" + xvfb->second + " xdotool windowmove " + display->m_monitor_windows[i] + " " + std::to_string(int(i) * width) + " 0");
    setenv("DISPLAY", name.c_str(), 1);
    // This is also the connection that makes Xwayland start, hence the long limit.
    if (!wait_until([&] { return run("xdotool getmouselocation >/dev/null; echo $?") == "0"; }, 20s))
        return std::unexpected("Xwayland on " + name + " does not answer");
    return display;
}

// Reverse order ends openbox or Weston before the Xvfb they draw on. The folder goes last because
// Weston writes its log there, and the error code keeps a failed removal from throwing out of the
// destructor.
PrivateDisplay::~PrivateDisplay()
{
    stop_compositing();
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it)
        stop(*it);
    if (!m_runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_runtime, ignored);
    }
}

// Takes the outer Xvfb's root window, where both monitors lie side by side. `m_outer_name` is set
// only for two-monitor displays, so others get an error.
std::expected<void, std::string> PrivateDisplay::screenshot_monitors(std::filesystem::path const& png) const
{
    if (m_outer_name.empty())
        return std::unexpected(std::string("this display has no monitors of Weston's"));
    std::filesystem::create_directories(png.parent_path());
    if (run("DISPLAY=" + m_outer_name + " import -window root '" + png.string() + "' && echo ok") != "ok")
        return std::unexpected("import could not take " + png.string());
    return {};
}

std::expected<void, std::string> PrivateDisplay::start_compositing()
{
    // Whether it took over is for the caller to see (GDK reports the screen composited).
    m_compositor = spawn({ "xcompmgr" });
    // This catches a failed fork only; a missing program still yields a valid pid.
    if (m_compositor <= 0)
        return std::unexpected(std::string("xcompmgr did not start"));
    return {};
}

void PrivateDisplay::stop_compositing() { stop(m_compositor); }

// The title is used as a regular expression between anchors, so special characters in it keep
// their meaning there. Of several matches the first is taken, and none gives an empty string.
std::string window_id(std::string const& title)
{
    return run("xdotool search --name '^" + title + "$' | head -n1");
}

bool window_shown(std::string const& title)
{
    return !run("xdotool search --onlyvisible --name '^" + title + "$'").empty();
}

std::expected<void, std::string> screenshot(std::filesystem::path const& png)
{
    std::filesystem::create_directories(png.parent_path());
    if (run("import -window root '" + png.string() + "' && echo ok") != "ok")
        return std::unexpected("import could not take " + png.string());
    return {};
}

// The result runs from 0 for black to 1 for white, or is -1 when the tool printed nothing. An area
// of 200 by 36 at 100, 50 is passed as "200x36+100+50".
double mean_brightness(std::filesystem::path const& png, int x, int y, int width, int height)
{
    auto geometry = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
    auto text = run("convert '" + png.string() + "' -crop " + geometry + " +repage -colorspace Gray -format '%[fx:mean]' info:");
    return text.empty() ? -1 : std::stod(text);
}

// Shared by the watcher and its reader thread. Only `stop` is atomic: once the thread runs,
// `readings` and `display` belong to it until it is joined.
struct ScreenWatcher::State {
    Display* display { nullptr };
    int width { 0 };
    int height { 0 };
    std::atomic<bool> stop { false };
    std::vector<Reading> readings;
    std::thread reader;

    std::vector<unsigned long> read_screen() const
    {
        std::vector<unsigned long> pixels;
        auto* image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        // Every eighth pixel in both directions keeps readings small: 1920 by 1080 gives 240 times
        // 135, or 32400 samples. The mask keeps the three 8-bit colour channels.
        for (int y = 0; y < height; y += 8)
            for (int x = 0; x < width; x += 8)
                pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
        XDestroyImage(image);
        return pixels;
    }
};

namespace {

    // The largest difference in a single channel, not a sum: 0x102030 against 0x102838 gives 8.
    // The casts to int come before the subtraction, which would otherwise wrap around.
    int channel_distance(unsigned long a, unsigned long b)
    {
        int distance = 0;
        for (int shift : { 0, 8, 16 })
            distance = std::max(distance, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        return distance;
    }

    bool dark(unsigned long pixel) { return channel_distance(pixel, 0) < 0x20; }

}

std::expected<std::unique_ptr<ScreenWatcher>, std::string> ScreenWatcher::start()
{
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(nullptr);
    if (!state->display)
        return std::unexpected(std::string("no X display to watch"));
    state->width = DisplayWidth(state->display, DefaultScreen(state->display));
    state->height = DisplayHeight(state->display, DefaultScreen(state->display));
    auto first = state->read_screen();
    if (first.empty()) {
        XCloseDisplay(state->display);
        return std::unexpected(std::string("the screen could not be read"));
    }
    // The first reading is stored before the thread starts, so `front` and `back` always have an
    // element, and it serves as the baseline for `covered`.
    state->readings.push_back({ std::chrono::system_clock::now(), std::move(first) });
    // The pointer stays valid when the unique pointer is moved into the watcher, as the state
    // itself does not move.
    auto* raw = state.get();
    state->reader = std::thread([raw] {
        while (!raw->stop) {
            auto at = std::chrono::system_clock::now();
            auto pixels = raw->read_screen();
            // Only a screen that differs from the last stored one is kept, so the list holds
            // changes and not one entry per poll.
            if (!pixels.empty() && pixels != raw->readings.back().pixels)
                raw->readings.push_back({ at, std::move(pixels) });
            std::this_thread::sleep_for(1ms);
        }
    });
    return std::unique_ptr<ScreenWatcher>(new ScreenWatcher(std::move(state)));
}

ScreenWatcher::ScreenWatcher(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

ScreenWatcher::~ScreenWatcher()
{
    // The reader must be joined before the connection it uses is closed.
    stop();
    XCloseDisplay(m_state->display);
}

// May be called more than once, as the join is skipped after the first time. The caller gets a
// copy of the readings.
std::vector<ScreenWatcher::Reading> ScreenWatcher::stop()
{
    m_state->stop = true;
    if (m_state->reader.joinable())
        m_state->reader.join();
    return m_state->readings;
}

// The share of samples dark at the start that no longer are: 1000 of 4000 gives 0.25, and a start
// without dark samples gives 0. Call it after `stop`, because the reader may still be growing the
// list that holds the baseline.
double ScreenWatcher::covered(Reading const& reading) const
{
    auto const& start = m_state->readings.front().pixels;
    std::size_t was_dark = 0, covered = 0;
    for (std::size_t i = 0; i < start.size() && i < reading.pixels.size(); ++i) {
        if (!dark(start[i]))
            continue;
        ++was_dark;
        covered += !dark(reading.pixels[i]);
    }
    return was_dark ? double(covered) / double(was_dark) : 0;
}

// Takes the commonest colour as background and returns the share of samples more than 8 away from
// it in some channel. Of 100 samples with 90 background and 4 close to it, the other 6 give 0.06.
double ScreenWatcher::drawn(Reading const& reading)
{
    if (reading.pixels.empty())
        return 0;
    std::map<unsigned long, std::size_t> counts;
    for (auto pixel : reading.pixels)
        ++counts[pixel];
    auto most = std::ranges::max_element(counts, {}, [](auto const& entry) { return entry.second; })->first;
    auto away = std::ranges::count_if(reading.pixels, [&](unsigned long pixel) { return channel_distance(pixel, most) > 8; });
    return double(away) / double(reading.pixels.size());
}

}
