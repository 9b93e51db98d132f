/*
 * Keeps windows as values in one list and replaces the event loop with a queue of main-thread
 * tasks. Windows report focus, hiding and closing to the application, which in turn hands them
 * events and pointer moves. Script answers and command replies go through run_on_main(), so they
 * arrive only while run(), run_until() or run_pending() drains the queue. Only the queue is
 * guarded by the mutex; the windows, events and keyboard state belong to the thread that drains
 * it.
 */
#include "headless_application.h"

#include <algorithm>

namespace quorvel::platform::headless {

using Clock = std::chrono::steady_clock;

HeadlessWindow::HeadlessWindow(HeadlessApplication& app, WindowOptions options)
    : m_app(app)
    , m_options(std::move(options))
{
    m_frame = { 0, 0, m_options.size.width, m_options.size.height };
    // Centring uses the whole screen frame, not the work area: a 400 × 300 window on a 1440 × 900
    // screen at the origin lands at 520, 300. With no screen it stays at 0, 0.
    if (m_options.center) {
        if (auto screen = m_app.main_screen()) {
            m_frame.x = screen->frame.x + (screen->frame.width - m_frame.width) / 2;
            m_frame.y = screen->frame.y + (screen->frame.height - m_frame.height) / 2;
        }
    }
}

void HeadlessWindow::show()
{
    m_veiled = false;
    m_visible = true;
    // A window can appear under a pointer that is not moving, so the hover state is worked out
    // again here.
    update_hover(m_app.pointer_location());
}

void HeadlessWindow::show_veiled()
{
    // Read before show() changes it: only a window that was hidden gets the veil. One already
    // visible ends up without a veil, even if it had one.
    bool was_visible = m_visible;
    show();
    m_veiled = !was_visible;
}

void HeadlessWindow::reveal_when_drawn(std::chrono::milliseconds)
{
    // The count is taken from the recorded events, so it starts again after clear_events(). The
    // time limit is ignored and the veil lifts at once.
    m_revealed_after_events = m_app.events().size();
    m_veiled = false;
}

void HeadlessWindow::hide()
{
    m_veiled = false;
    m_visible = false;
    m_app.window_hidden(*this);
    update_hover(m_app.pointer_location());
}

void HeadlessWindow::focus()
{
    // Like a real window system: bringing a window forward also shows it (behind its veil, if it has one).
    bool veiled = m_veiled;
    show();
    m_veiled = veiled;
    m_app.window_focused(*this);
}

void HeadlessWindow::set_frame(Rect frame)
{
    m_frame = frame;
    update_hover(m_app.pointer_location());
}

void HeadlessWindow::evaluate_script(std::string const& script,
    std::function<void(std::expected<std::string, std::string>)> done)
{
    m_scripts.push_back(script);
    if (!done)
        return;
    // The responder runs inside this call; only its answer waits in the queue. Without a
    // responder, each script answers JSON null.
    auto result = m_app.m_script_responder ? m_app.m_script_responder(label(), script)
                                           : std::expected<std::string, std::string>("null");
    // A page answers later, never inside the call.
    m_app.run_on_main([done = std::move(done), result = std::move(result)] { done(result); });
}

void HeadlessWindow::finish_loading()
{
    if (m_load_handler)
        m_load_handler();
}

void HeadlessWindow::close() { m_app.window_closed(*this); }

void HeadlessWindow::update_hover(Point pointer)
{
    bool inside = m_visible && m_frame.contains(pointer);
    if (inside == m_pointer_inside)
        return;
    // Stored before the handler runs, so a handler that moves or hides the window compares against
    // the new state.
    m_pointer_inside = inside;
    if (m_hover_handler)
        m_hover_handler(inside);
}

HeadlessApplication::HeadlessApplication(std::vector<Screen> screens)
    : m_screens(std::move(screens))
{
    if (m_screens.empty())
        m_screens.push_back({ .frame = { 0, 0, 1440, 900 }, .work_area = { 0, 25, 1440, 875 }, .is_primary = true });
}

HeadlessApplication::~HeadlessApplication() = default;

Window* HeadlessApplication::window(std::string const& label) { return headless_window(label); }

HeadlessWindow* HeadlessApplication::headless_window(std::string const& label)
{
    auto it = std::ranges::find_if(m_windows, [&](auto const& window) { return window->label() == label; });
    return it == m_windows.end() ? nullptr : it->get();
}

std::vector<std::string> HeadlessApplication::window_labels() const
{
    std::vector<std::string> labels;
    for (auto const& window : m_windows)
        labels.push_back(window->label());
    return labels;
}

std::expected<Window*, std::string> HeadlessApplication::create_window(WindowOptions const& options)
{
    // A closed window leaves the list at once, so its label can be used again even before the
    // object is destroyed.
    if (headless_window(options.label))
        return std::unexpected("A window labelled \"" + options.label + "\" already exists");
    // The list owns the window through a pointer, so its address holds when the list grows. The
    // caller only borrows it.
    auto* window = m_windows.emplace_back(std::make_unique<HeadlessWindow>(*this, options)).get();
    if (options.visible) {
        if (options.focus)
            window->focus();
        else
            window->show();
    }
    return window;
}

void HeadlessApplication::emit(std::string const& event, Json const& payload, std::optional<std::string> const& sender)
{
    deliver({ std::nullopt, event, payload, sender });
}

void HeadlessApplication::emit_to(std::string const& label, std::string const& event, Json const& payload,
    std::optional<std::string> const& sender)
{
    deliver({ label, event, payload, sender });
}

void HeadlessApplication::deliver(RecordedEvent const& event)
{
    // Recorded first, so a listener already finds the event in events(). Listeners hear it
    // whatever its target, even when no window has that label, and a sender also receives its own
    // broadcast.
    m_events.push_back(event);
    for (auto const& listener : m_listeners)
        listener(event.event, event.payload);
    for (auto const& window : m_windows) {
        if (!event.target || *event.target == window->label())
            window->deliver(event);
    }
}

std::vector<RecordedEvent> HeadlessApplication::events_named(std::string const& name) const
{
    std::vector<RecordedEvent> found;
    std::ranges::copy_if(m_events, std::back_inserter(found), [&](auto const& event) { return event.event == name; });
    return found;
}

CommandResult HeadlessApplication::invoke(std::string const& window_label, std::string const& command, Json args,
    std::chrono::milliseconds limit)
{
    if (!m_command_handler)
        return std::unexpected("Command " + command + " not found");
    // The reply may come from a pool thread; like the real shell, it is carried to the main thread.
    auto answer = std::make_shared<std::optional<CommandResult>>();
    Reply reply = [this, answer](CommandResult result) {
        run_on_main([answer, result = std::move(result)] { *answer = result; });
    };
    m_command_handler(Invocation { window_label, command, std::move(args) }, std::move(reply));
    // Even a reply given inside the handler is only queued, so the queue has to run before the
    // answer can be seen.
    if (!run_until([&] { return answer->has_value(); }, limit))
        return std::unexpected("no answer to " + command + " in time");
    return **answer;
}

void HeadlessApplication::run_on_main(std::function<void()> task)
{
    {
        std::lock_guard lock(m_queue_mutex);
        m_queue.push_back(std::move(task));
    }
    m_queue_ready.notify_all();
}

int HeadlessApplication::run_pending()
{
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_queue_mutex);
            if (m_queue.empty())
                break;
            // The task is taken out and the lock released before it runs, because a task may call
            // run_on_main(), which takes the same mutex. Tasks added meanwhile run in this same
            // call: two queued tasks, one of which posts another, give 3.
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
        ++ran;
    }
    // Closed windows are destroyed only here, once no queued task is left that could still refer
    // to them.
    m_closed.clear();
    return ran;
}

bool HeadlessApplication::run_until(std::function<bool()> const& condition, std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    for (;;) {
        run_pending();
        if (condition())
            return true;
        std::unique_lock lock(m_queue_mutex);
        // Only a queued task wakes this wait early; a condition changed without one is noticed at
        // the deadline. That last check runs with the queue locked, so the condition must not post
        // tasks itself.
        if (!m_queue_ready.wait_until(lock, deadline, [&] { return !m_queue.empty(); }))
            return condition();
    }
}

std::optional<Screen> HeadlessApplication::main_screen() const
{
    for (auto const& screen : m_screens) {
        if (screen.is_primary)
            return screen;
    }
    if (m_screens.empty())
        return std::nullopt;
    return m_screens.front();
}

void HeadlessApplication::move_pointer(Point pointer)
{
    m_pointer = pointer;
    // Stacking is not considered: where windows overlap, each visible one containing the pointer
    // counts as hovered.
    for (auto const& window : m_windows)
        window->update_hover(pointer);
}

void HeadlessApplication::window_focused(HeadlessWindow& window)
{
    auto style = window.panel_style();
    // Such a panel comes forward but leaves the keyboard with whichever window had it.
    if (style.non_activating && !style.takes_keyboard)
        return;
    m_keyboard = window.label();
}

void HeadlessApplication::window_hidden(HeadlessWindow& window)
{
    if (m_keyboard == window.label())
        m_keyboard.reset();
}

void HeadlessApplication::window_closed(HeadlessWindow& window)
{
    window_hidden(window);
    auto it = std::ranges::find_if(m_windows, [&](auto const& owned) { return owned.get() == &window; });
    // A second close() on the same window finds nothing here and changes nothing more.
    if (it == m_windows.end())
        return;
    // Whoever called close() may still be inside the window; it goes once the queue runs.
    m_closed.push_back(std::move(*it));
    m_windows.erase(it);
}

int HeadlessApplication::run()
{
    // Clears any earlier quit(), so only one made after this point ends the loop. Tasks already
    // queued still run before it stops.
    m_quit = false;
    while (!m_quit) {
        run_pending();
        if (m_quit)
            break;
        std::unique_lock lock(m_queue_mutex);
        m_queue_ready.wait(lock, [&] { return !m_queue.empty() || m_quit; });
    }
    return 0;
}

void HeadlessApplication::quit()
{
    {
        // The flag is atomic, yet it is set under the lock: otherwise it could change between
        // run()'s check and its wait, and the wake-up would be lost.
        std::lock_guard lock(m_queue_mutex);
        m_quit = true;
    }
    m_queue_ready.notify_all();
}

}
