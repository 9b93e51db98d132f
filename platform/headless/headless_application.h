#pragma once

// The shell's interface kept entirely in memory: windows, frames, visibility,
// keyboard focus, screens and the pointer are plain values, and every event,
// script and command is recorded. What the unit tests of the program's native
// side run against, so they can check frames, visibility and events exactly.

#include "../core/application.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvel::platform::headless {

class HeadlessApplication;

// One event as the program sent it; no target means every window.
struct RecordedEvent {
    std::optional<std::string> target;
    std::string event;
    Json payload;
    // The window whose page emitted it; none for the program's own events.
    std::optional<std::string> sender {};
    bool operator==(RecordedEvent const&) const = default;
};

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(HeadlessApplication& app, WindowOptions options);

    std::string const& label() const override { return m_options.label; }
    WindowOptions const& options() const { return m_options; }

    void show() override;
    void hide() override;
    void focus() override;
    bool is_visible() const override { return m_visible; }
    // Shown at once, the veil kept until the program asks for it to be lifted.
    void show_veiled() override;
    void reveal_when_drawn(std::chrono::milliseconds) override;
    void draw_out_of_sight(std::chrono::milliseconds) override { ++m_drawn_out_of_sight; }
    bool is_veiled() const { return m_veiled; }
    // How many events the program had sent when it asked for the veil to be lifted.
    std::optional<std::size_t> revealed_after_events() const { return m_revealed_after_events; }
    int drawn_out_of_sight() const { return m_drawn_out_of_sight; }

    Rect frame() const override { return m_frame; }
    void set_frame(Rect) override;

    void evaluate_script(std::string const& script,
        std::function<void(std::expected<std::string, std::string>)> done = {}) override;
    // Every script run in this window's page, in order.
    std::vector<std::string> const& scripts() const { return m_scripts; }

    void set_load_handler(std::function<void()> handler) override { m_load_handler = std::move(handler); }
    // What the page does when it finishes loading.
    void finish_loading();

    void set_panel_style(PanelStyle style) override { m_panel_style = style; }
    PanelStyle panel_style() const override { return m_panel_style; }

    void set_hover_handler(std::function<void(bool)> handler) override { m_hover_handler = std::move(handler); }
    bool has_hover_handler() const { return bool(m_hover_handler); }

    void start_dragging() override { ++m_drags; }
    void toggle_maximize() override { m_maximized = !m_maximized; }
    int drags() const { return m_drags; }
    bool is_maximized() const { return m_maximized; }

    void close() override;

    // Events delivered to this window's page, in order.
    std::vector<RecordedEvent> const& received() const { return m_received; }

private:
    friend class HeadlessApplication;
    void deliver(RecordedEvent const& event) { m_received.push_back(event); }
    // Tells the hover handler when the pointer crossed the window's edge.
    void update_hover(Point pointer);

    HeadlessApplication& m_app;
    WindowOptions m_options;
    bool m_visible { false };
    bool m_veiled { false };
    std::optional<std::size_t> m_revealed_after_events;
    int m_drawn_out_of_sight { 0 };
    Rect m_frame;
    PanelStyle m_panel_style;
    bool m_pointer_inside { false };
    bool m_maximized { false };
    int m_drags { 0 };
    std::vector<std::string> m_scripts;
    std::vector<RecordedEvent> m_received;
    std::function<void()> m_load_handler;
    std::function<void(bool)> m_hover_handler;
};

// How a page answers a script: the value's JSON text, or the error it threw.
using ScriptResponder = std::function<std::expected<std::string, std::string>(std::string const& label, std::string const& script)>;

class HeadlessApplication final : public Application {
public:
    // One 1440 × 900 primary screen unless told otherwise.
    explicit HeadlessApplication(std::vector<Screen> screens = {});
    ~HeadlessApplication() override;

    Window* window(std::string const& label) override;
    HeadlessWindow* headless_window(std::string const& label);
    std::vector<std::string> window_labels() const override;
    std::expected<Window*, std::string> create_window(WindowOptions const&) override;

    using Application::emit;
    using Application::emit_to;
    void emit(std::string const& event, Json const& payload, std::optional<std::string> const& sender) override;
    void emit_to(std::string const& label, std::string const& event, Json const& payload,
        std::optional<std::string> const& sender) override;
    void listen(EventHandler handler) override { m_listeners.push_back(std::move(handler)); }

    void set_command_handler(CommandHandler handler) override { m_command_handler = std::move(handler); }
    // A page's call: hands it to the command handler, then runs the main
    // queue until the reply arrives (or the time is up).
    CommandResult invoke(std::string const& window_label, std::string const& command, Json args = Json::object(),
        std::chrono::milliseconds limit = std::chrono::seconds(10));

    void run_on_main(std::function<void()>) override;
    // Runs what is queued for the main thread now; returns how many tasks ran.
    int run_pending();
    // Runs the main queue until the condition holds; false when the time ran out.
    bool run_until(std::function<bool()> const& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool on_main_thread() const { return std::this_thread::get_id() == m_main_thread; }

    TaskPool& task_pool() override { return m_task_pool; }

    void note_user_time(std::uint32_t time) override { m_user_time = time; }
    // The last user time the shell was told of.
    std::uint32_t user_time() const { return m_user_time; }

    std::vector<Screen> screens() const override { return m_screens; }
    std::optional<Screen> main_screen() const override;
    Point pointer_location() const override { return m_pointer; }
    void set_screens(std::vector<Screen> screens) { m_screens = std::move(screens); }
    void move_pointer(Point);

    // The window holding the keyboard, if any.
    std::optional<std::string> const& keyboard_window() const { return m_keyboard; }

    // Every event emitted, in order, with its target.
    std::vector<RecordedEvent> const& events() const { return m_events; }
    std::vector<RecordedEvent> events_named(std::string const& name) const;
    void clear_events() { m_events.clear(); }

    void set_script_responder(ScriptResponder responder) { m_script_responder = std::move(responder); }

    // Runs the main queue until quit() is called; answers the status given to quit.
    int run() override;
    void quit() override;
    bool quit_requested() const { return m_quit; }

private:
    friend class HeadlessWindow;
    void window_focused(HeadlessWindow&);
    void window_hidden(HeadlessWindow&);
    void window_closed(HeadlessWindow&);
    void deliver(RecordedEvent const& event);

    std::thread::id m_main_thread { std::this_thread::get_id() };
    std::vector<Screen> m_screens;
    Point m_pointer;
    std::uint32_t m_user_time { 0 };
    std::optional<std::string> m_keyboard;
    std::vector<std::unique_ptr<HeadlessWindow>> m_windows; // creation order
    std::vector<std::unique_ptr<HeadlessWindow>> m_closed; // kept until the queue next runs, as a real shell does
    std::vector<RecordedEvent> m_events;
    std::vector<EventHandler> m_listeners;
    CommandHandler m_command_handler;
    ScriptResponder m_script_responder;

    std::mutex m_queue_mutex;
    std::condition_variable m_queue_ready;
    std::deque<std::function<void()>> m_queue;
    std::atomic<bool> m_quit { false };

    // Last, so its threads stop before anything they might post to goes away.
    TaskPool m_task_pool { 2 };
};

}
