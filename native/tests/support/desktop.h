#pragma once

// What the tests of the real shell need around it: an X display of their own
// (Xvfb, with a window manager, or two monitors through Weston's Xwayland),
// the main loop spun while they wait, and the command-line tools that drive
// and read the display (xdotool, xprop, ImageMagick).

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quorvel::tests {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs a shell command and answers its standard output without the trailing line break.
std::string run(std::string const& command);

// Starts a program in the background, its output into `log`.
pid_t spawn(std::vector<std::string> const& argv, std::filesystem::path const& log = "/dev/null");

// Ends a program this test started, and waits for it.
void stop(pid_t&);

// Spins the main loop until the condition holds; false when the time ran out.
bool spin_until(std::function<bool()> const& condition, std::chrono::milliseconds limit = 15s);
void spin_for(std::chrono::milliseconds);

// An X display of the test's own, which DISPLAY points at while it lives: the
// pointer, the keyboard focus and the stacking order are the test's alone.
class PrivateDisplay {
public:
    struct Options {
        int width { 1280 };
        int height { 800 };
        // openbox, which honours the hints a desktop's window manager does.
        bool window_manager { true };
    };

    static std::expected<std::unique_ptr<PrivateDisplay>, std::string> start(Options);
    // Xwayland under a Weston with two monitors side by side, each
    // width × height, Weston itself a window of a private Xvfb.
    static std::expected<std::unique_ptr<PrivateDisplay>, std::string> two_monitors(int width, int height);

    ~PrivateDisplay();
    PrivateDisplay(PrivateDisplay const&) = delete;
    PrivateDisplay& operator=(PrivateDisplay const&) = delete;

    std::string const& name() const { return m_name; }

    // Two monitors only: what both show now, side by side, as a PNG (Xwayland
    // has no picture of its own; Weston draws each monitor into a window of its Xvfb).
    std::expected<void, std::string> screenshot_monitors(std::filesystem::path const& png) const;

    // Starts a compositing manager (xcompmgr), or stops the one started;
    // GDK reports the screen composited once it has taken over.
    std::expected<void, std::string> start_compositing();
    void stop_compositing();

private:
    PrivateDisplay() = default;
    static std::expected<std::unique_ptr<PrivateDisplay>, std::string> start_two_monitors(int width, int height);

    std::string m_name;
    std::string m_outer_name;
    std::vector<std::string> m_monitor_windows;
    std::filesystem::path m_runtime;
    std::vector<pid_t> m_processes; // started in this order, stopped in the reverse one
    pid_t m_compositor { -1 };
};

// The X window id of the first window with exactly this title, or "".
std::string window_id(std::string const& title);
// Whether a window with exactly this title is mapped.
bool window_shown(std::string const& title);

// The display as it is drawn now, as a PNG.
std::expected<void, std::string> screenshot(std::filesystem::path const& png);
// The mean brightness (0 to 1) of a part of a PNG.
double mean_brightness(std::filesystem::path const& png, int x, int y, int width, int height);

// Watches the screen as a user sees it: from its start until it is stopped, it reads the
// whole display a few hundred times a second on an X connection of its own (every eighth
// pixel of every eighth row) and keeps each screen that differs from the one before.
class ScreenWatcher {
public:
    struct Reading {
        std::chrono::system_clock::time_point at;
        std::vector<unsigned long> pixels;
    };

    static std::expected<std::unique_ptr<ScreenWatcher>, std::string> start();
    ~ScreenWatcher();
    ScreenWatcher(ScreenWatcher const&) = delete;
    ScreenWatcher& operator=(ScreenWatcher const&) = delete;

    // Stops watching: the screens seen, the one at the start first.
    std::vector<Reading> stop();

    // The share of the pixels that were dark at the start (the bare desktop) that are not any more.
    double covered(Reading const&) const;
    // The share of the pixels away from the reading's most common colour: 0 for a blank sheet.
    static double drawn(Reading const&);

private:
    struct State;
    explicit ScreenWatcher(std::unique_ptr<State>);
    std::unique_ptr<State> m_state;
};

}
