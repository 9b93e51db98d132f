/*
 * Builds the shell's event, app and window plugins as tables from command name to handler. A
 * handler reads its arguments from the Invocation, calls the Application or a Window, and hands
 * reply either a Json value or a rejection text. Commands that act on one window are wrapped by
 * on_window, which resolves the label, or by on_state, which also needs the backend's window
 * state. Frames are kept in logical pixels, so positions and sizes are scaled to physical ones on
 * the way out, and set_position scales back on the way in.
 */
#include "builtin_plugins.h"

#include "commands.h"

#include <cmath>

namespace quorvel::platform {

namespace {

// ---- event ---------------------------------------------------------------

void emit_command(Application& app, Invocation const& invocation, Reply reply)
{
    auto event = argument<std::string>(invocation, "event");
    if (!event)
        return reply(std::unexpected(event.error()));
    if (event->empty())
        return reply(std::unexpected(invalid_argument(invocation.command, "event", "the event name is empty")));
    // The payload is dereferenced unchecked because this lookup cannot fail here: a Json argument
    // accepts any type, and args that are not an object were already turned away by the lookup of
    // "event". An absent payload goes out as null.
    auto payload = optional_argument<Json>(invocation, "payload");
    app.emit(*event, payload->value_or(Json()), invocation.window_label);
    reply(Json());
}

// The target is checked before the event, so a call lacking both is rejected for "target". The
// last argument passed to emit_to is the caller's label, not the target's.
void emit_to_command(Application& app, Invocation const& invocation, Reply reply)
{
    auto target = argument<std::string>(invocation, "target");
    if (!target)
        return reply(std::unexpected(target.error()));
    auto event = argument<std::string>(invocation, "event");
    if (!event)
        return reply(std::unexpected(event.error()));
    if (event->empty())
        return reply(std::unexpected(invalid_argument(invocation.command, "event", "the event name is empty")));
    auto payload = optional_argument<Json>(invocation, "payload");
    app.emit_to(*target, *event, payload->value_or(Json()), invocation.window_label);
    reply(Json());
}

// ---- window --------------------------------------------------------------

std::expected<Window*, std::string> target_window(Application& app, Invocation const& invocation)
{
    auto label = optional_argument<std::string>(invocation, "label");
    if (!label)
        return std::unexpected(label.error());
    // Only an absent or null label falls back to the caller; a label that names no window is
    // rejected rather than redirected.
    auto name = label->value_or(invocation.window_label);
    if (auto* window = app.window(name))
        return window;
    return std::unexpected("Window " + name + " not found");
}

// The point is in logical pixels, like Screen::frame. With screens spanning 0..1920 and
// 1920..3840, x = 1920 finds only the second; a point off every screen gives nullopt.
std::optional<Screen> screen_at(Application const& app, Point point)
{
    for (auto const& screen : app.screens()) {
        if (screen.frame.contains(point))
            return screen;
    }
    return std::nullopt;
}

// The window's centre decides, so a frame at x = 1800 of width 400 belongs to the screen holding x
// = 2000. The top-left corner is tried next, for a centre that lies off every screen, and the main
// screen is the last resort. The result is still empty if there is no main screen.
std::optional<Screen> screen_of(Application const& app, Window const& window)
{
    auto frame = window.frame();
    if (auto screen = screen_at(app, { frame.x + frame.width / 2, frame.y + frame.height / 2 }))
        return screen;
    if (auto screen = screen_at(app, { frame.x, frame.y }))
        return screen;
    return app.main_screen();
}

// Falls back to 1.0 when no screen is found, so callers can multiply or divide by the result
// without a check of their own for a missing screen.
double scale_of(Application const& app, Window const& window)
{
    auto screen = screen_of(app, window);
    return screen ? screen->scale_factor : 1.0;
}

// Rounds to the nearest whole pixel, halves away from zero: 333 at scale 1.5 is 499.5 and becomes
// 500.
long long physical(double logical, double scale)
{
    return std::llround(logical * scale);
}

// The whole global coordinate is multiplied, not just the offset within a screen: x = 1920 at
// scale 2 becomes 3840. monitor_from_point and set_position build their physical frames the same
// way, so the three must change together.
Json position_json(double x, double y, double scale)
{
    return { { "x", physical(x, scale) }, { "y", physical(y, scale) } };
}

Json size_json(double width, double height, double scale)
{
    return { { "width", physical(width, scale) }, { "height", physical(height, scale) } };
}

Json monitor_json(Screen const& screen)
{
    // The screen's own scale applies to both its frame and its work area, whatever window asked.
    auto scale = screen.scale_factor;
    return {
        { "name", nullptr },
        { "position", position_json(screen.frame.x, screen.frame.y, scale) },
        { "size", size_json(screen.frame.width, screen.frame.height, scale) },
        { "workArea",
            { { "position", position_json(screen.work_area.x, screen.work_area.y, scale) },
                { "size", size_json(screen.work_area.width, screen.work_area.height, scale) } } },
        { "scaleFactor", scale },
    };
}

Json optional_monitor(std::optional<Screen> const& screen)
{
    return screen ? monitor_json(*screen) : Json();
}

// A window command: finds the target window, then runs `body` on it.
PluginCommand on_window(std::function<CommandResult(Application&, Window&, Invocation const&)> body)
{
    // The body runs to its end before reply is called, and reply is called once on either path.
    // The window pointer is looked up anew for each call, so a body should not keep the reference
    // it gets.
    return [body = std::move(body)](Application& app, Invocation const& invocation, Reply reply) {
        auto window = target_window(app, invocation);
        if (!window)
            return reply(std::unexpected(window.error()));
        reply(body(app, **window, invocation));
    };
}

// A query answered from the backend's window state.
PluginCommand on_state(std::function<Json(WindowState const&)> read)
{
    return on_window([read = std::move(read)](Application&, Window& window, Invocation const& invocation) -> CommandResult {
        auto state = window.state();
        // Without a state the query is rejected as an unknown command, named by the part after the
        // bar: "plugin:window|theme" gives "Command theme not found". A command without a bar is
        // named whole.
        if (!state) {
            auto bar = invocation.command.find('|');
            return std::unexpected(command_not_found(invocation.command.substr(bar == std::string::npos ? 0 : bar + 1)));
        }
        return read(*state);
    });
}

// {x, y}, {"Physical": {x, y}}, {"Logical": {x, y}} or {type, x, y}.
std::expected<std::pair<Point, bool>, std::string> read_position(Invocation const& invocation)
{
    // The bool in the result is true for logical coordinates. {"Logical": {"x": 10, "y": 20}}
    // gives ({10, 20}, true), while a bare {x, y} or a "type" other than "Logical" counts as
    // physical.
    auto value = argument<Json>(invocation, "value");
    if (!value)
        return std::unexpected(value.error());
    Json point = *value;
    bool logical = false;
    if (point.is_object() && point.contains("Physical")) {
        point = point["Physical"];
    } else if (point.is_object() && point.contains("Logical")) {
        point = point["Logical"];
        logical = true;
    } else if (point.is_object() && point.contains("type")) {
        logical = point["type"] == "Logical";
    }
    // The checks run on the unwrapped value, so a malformed inner object is rejected just like a
    // malformed bare one. The contains tests must come before the lookups by key.
    if (!point.is_object() || !point.contains("x") || !point.contains("y") || !point["x"].is_number() || !point["y"].is_number())
        return std::unexpected(invalid_argument(invocation.command, "value", "expected a position {x, y}"));
    return std::pair { Point { point["x"].get<double>(), point["y"].get<double>() }, logical };
}

Plugin make_window_plugin()
{
    Plugin plugin { .name = "window" };
    auto& commands = plugin.commands;

    commands["get_all_windows"] = [](Application& app, Invocation const&, Reply reply) {
        reply(Json(app.window_labels()));
    };
    commands["scale_factor"] = on_window([](Application& app, Window& window, Invocation const&) -> CommandResult {
        return scale_of(app, window);
    });
    // Inner and outer position share this handler, and inner and outer size share the next one, so
    // each pair answers from the same window frame.
    auto position = [](Application& app, Window& window, Invocation const&) -> CommandResult {
        auto frame = window.frame();
        return position_json(frame.x, frame.y, scale_of(app, window));
    };
    commands["inner_position"] = on_window(position);
    commands["outer_position"] = on_window(position);
    auto size = [](Application& app, Window& window, Invocation const&) -> CommandResult {
        auto frame = window.frame();
        return size_json(frame.width, frame.height, scale_of(app, window));
    };
    commands["inner_size"] = on_window(size);
    commands["outer_size"] = on_window(size);
    // Read from the window itself, so it answers even when the backend has no window state, unlike
    // the on_state queries below.
    commands["is_visible"] = on_window([](Application&, Window& window, Invocation const&) -> CommandResult {
        return window.is_visible();
    });

    commands["is_fullscreen"] = on_state([](WindowState const& state) { return Json(state.fullscreen); });
    commands["is_minimized"] = on_state([](WindowState const& state) { return Json(state.minimized); });
    commands["is_maximized"] = on_state([](WindowState const& state) { return Json(state.maximized); });
    commands["is_focused"] = on_state([](WindowState const& state) { return Json(state.focused); });
    commands["is_decorated"] = on_state([](WindowState const& state) { return Json(state.decorated); });
    commands["is_resizable"] = on_state([](WindowState const& state) { return Json(state.resizable); });
    // Maximizing is resizing to the screen; a fixed-size window cannot.
    commands["is_maximizable"] = on_state([](WindowState const& state) { return Json(state.resizable); });
    // The answer is constant, yet it still goes through on_state, so it is rejected along with its
    // neighbours when there is no state.
    commands["is_minimizable"] = on_state([](WindowState const&) { return Json(true); });
    commands["is_closable"] = on_state([](WindowState const& state) { return Json(state.closable); });
    commands["is_enabled"] = on_state([](WindowState const& state) { return Json(state.enabled); });
    commands["is_always_on_top"] = on_state([](WindowState const& state) { return Json(state.always_on_top); });
    commands["title"] = on_state([](WindowState const& state) { return Json(state.title); });
    commands["theme"] = on_state([](WindowState const& state) { return Json(state.theme); });

    commands["current_monitor"] = on_window([](Application& app, Window& window, Invocation const&) -> CommandResult {
        return optional_monitor(screen_of(app, window));
    });
    commands["primary_monitor"] = [](Application& app, Invocation const&, Reply reply) {
        reply(optional_monitor(app.main_screen()));
    };
    commands["available_monitors"] = [](Application& app, Invocation const&, Reply reply) {
        Json monitors = Json::array();
        for (auto const& screen : app.screens())
            monitors.push_back(monitor_json(screen));
        reply(monitors);
    };
    commands["monitor_from_point"] = [](Application& app, Invocation const& invocation, Reply reply) {
        auto x = argument<double>(invocation, "x");
        if (!x)
            return reply(std::unexpected(x.error()));
        auto y = argument<double>(invocation, "y");
        if (!y)
            return reply(std::unexpected(y.error()));
        // The arguments are physical pixels, so each screen's frame is scaled by its own factor
        // before the test; screen_at would compare them with logical frames. A screen at x = 1920
        // with scale 2 starts at 3840 here. The first match in the list wins, and no match answers
        // null.
        for (auto const& screen : app.screens()) {
            auto s = screen.scale_factor;
            Rect physical_frame { screen.frame.x * s, screen.frame.y * s, screen.frame.width * s, screen.frame.height * s };
            if (physical_frame.contains({ *x, *y }))
                return reply(monitor_json(screen));
        }
        reply(Json());
    };
    commands["cursor_position"] = [](Application& app, Invocation const&, Reply reply) {
        // The pointer is logical, so the screen under it supplies the scale; a pointer off every
        // screen is reported unscaled.
        auto pointer = app.pointer_location();
        auto screen = screen_at(app, pointer);
        reply(position_json(pointer.x, pointer.y, screen ? screen->scale_factor : 1.0));
    };

    commands["internal_toggle_maximize"] = on_window([](Application&, Window& window, Invocation const&) -> CommandResult {
        auto state = window.state();
        // A window known to be of fixed size is left alone and the call still succeeds. When there
        // is no state to ask, the toggle goes ahead.
        if (!state || state->resizable)
            window.toggle_maximize();
        return Json();
    });
    commands["center"] = on_window([](Application& app, Window& window, Invocation const&) -> CommandResult {
        auto screen = screen_of(app, window);
        if (!screen)
            return Json();
        auto frame = window.frame();
        // Centring uses the work area, not the full frame. A width of 801 in an area from 0 to
        // 1920 gives 559.5, rounded to x = 560. With no screen at all the window stays put and the
        // reply is null.
        auto const& area = screen->work_area;
        window.set_frame({ std::round(area.x + (area.width - frame.width) / 2), std::round(area.y + (area.height - frame.height) / 2),
            frame.width, frame.height });
        return Json();
    });
    commands["close"] = on_window([](Application&, Window& window, Invocation const&) -> CommandResult {
        window.close();
        return Json();
    });
    commands["hide"] = on_window([](Application&, Window& window, Invocation const&) -> CommandResult {
        window.hide();
        return Json();
    });
    commands["show"] = on_window([](Application&, Window& window, Invocation const&) -> CommandResult {
        window.show();
        return Json();
    });
    commands["set_focus"] = on_window([](Application&, Window& window, Invocation const&) -> CommandResult {
        window.focus();
        return Json();
    });
    commands["start_dragging"] = on_window([](Application&, Window& window, Invocation const&) -> CommandResult {
        window.start_dragging();
        return Json();
    });
    commands["set_position"] = on_window([](Application& app, Window& window, Invocation const& invocation) -> CommandResult {
        auto position = read_position(invocation);
        if (!position)
            return std::unexpected(position.error());
        auto [point, logical] = *position;
        // set_frame takes logical pixels, so a logical point passes straight through and only a
        // physical one is converted.
        if (!logical) {
            // A physical point belongs to the screen whose physical frame holds it.
            double scale = scale_of(app, window);
            // The destination screen's scale is the one to divide by, since the window may be
            // moving between screens of different scales. A physical x of 3000 found on a screen
            // of scale 2 becomes 1500. If no screen holds the point, the scale of the window's
            // current screen stays in use.
            for (auto const& screen : app.screens()) {
                auto s = screen.scale_factor;
                if (Rect { screen.frame.x * s, screen.frame.y * s, screen.frame.width * s, screen.frame.height * s }.contains(point)) {
                    scale = s;
                    break;
                }
            }
            point = { point.x / scale, point.y / scale };
        }
        // The size is carried over in logical pixels, so only the position changes.
        auto frame = window.frame();
        window.set_frame({ point.x, point.y, frame.width, frame.height });
        return Json();
    });
    return plugin;
}

}

Plugin event_plugin()
{
    Plugin plugin { .name = "event" };
    plugin.commands["emit"] = emit_command;
    plugin.commands["emit_to"] = emit_to_command;
    return plugin;
}

// Each handler captures its own copy of a string, because identity is gone once this function
// returns while the handlers live on in the plugin.
Plugin app_plugin(AppIdentity identity)
{
    Plugin plugin { .name = "app" };
    plugin.commands["name"] = [name = identity.name](Application&, Invocation const&, Reply reply) { reply(Json(name)); };
    plugin.commands["version"] = [version = identity.version](Application&, Invocation const&, Reply reply) {
        reply(Json(version));
    };
    plugin.commands["identifier"] = [identifier = identity.identifier](Application&, Invocation const&, Reply reply) {
        reply(Json(identifier));
    };
    plugin.commands["tauri_version"] = [](Application&, Invocation const&, Reply reply) {
        reply(Json(std::string(shell_version)));
    };
    return plugin;
}

Plugin window_plugin()
{
    return make_window_plugin();
}

}
