/*
 * Matches a command's name, unpacks its arguments and sees to it that the answer goes out through
 * the reply. Window commands run in place on the calling thread, sync and OAuth commands are
 * posted to the task pool, and the token commands are handed the reply to answer themselves.
 * Arguments unpacked here are checked before the command starts, and a bad one is answered with
 * its error. Showing and toggling quick-add share one helper, whose steps must keep their order.
 */
#include "commands.h"

#include "auth/auth_commands.h"
#include "notifications.h"
#include "platform/core/commands.h"

#include <cmath>

namespace quorvel::commands {

namespace {

    // Commands without a value of their own answer null on success.
    CommandResult null_or_error(std::expected<void, std::string> const& outcome)
    {
        if (!outcome)
            return std::unexpected(outcome.error());
        return Json();
    }

    // Runs the body on the task pool; the reply carries its answer back.
    void on_task_pool(Context const& context, platform::Reply const& reply, std::function<CommandResult()> body)
    {
        // The caller returns before the task runs, so reply and body travel inside it. Whatever a
        // body captures by reference must outlive the task.
        context.app.task_pool().post([reply, body = std::move(body)] { reply(body()); });
    }

    // The panel covers the screen and its page opens the dialog only once told to: shown
    // plainly, it would be seen empty until then. It is mapped at once, so that the keys
    // typed go to it, and seen once its page has drawn what "open-quick-add" opened.
    void show_and_focus_quick_add(Context const& context, panels::Panel& panel, bool start_focus)
    {
        // The frame is set before the panel is mapped, so it does not appear on one screen and
        // then jump to another.
        move_panel_to_mouse_screen(context.app);
        panel.show_veiled();
        // Takes the keyboard without activating the program: it is a non-activating panel.
        panel.make_key();
        context.app.emit("open-quick-add", open_quick_add_payload(start_focus));
        panel.reveal_when_drawn();
    }

}

Json open_quick_add_payload(bool start_focus) { return Json { { "startFocus", start_focus } }; }

// Takes the first screen containing the pointer, otherwise the main screen. With two screens 1920
// wide side by side, a pointer at x 2500 selects the second. With no screen at all the frame stays
// as it was.
void move_panel_to_mouse_screen(platform::Application& app)
{
    auto* window = app.window("quick-add");
    if (!window)
        return;
    auto pointer = app.pointer_location();
    std::optional<platform::Screen> chosen;
    // A location that is not a number lies on no screen.
    if (std::isfinite(pointer.x) && std::isfinite(pointer.y)) {
        for (auto const& screen : app.screens()) {
            if (screen.frame.contains(pointer)) {
                // Copied, so the choice outlives the list being walked.
                chosen = screen;
                break;
            }
        }
    }
    if (!chosen)
        chosen = app.main_screen();
    if (chosen)
        window->set_frame(chosen->frame);
}

CommandResult show_quick_add_window(Context const& context)
{
    auto panel = context.panels.get("quick-add");
    if (!panel)
        return std::unexpected(std::string("Quick add panel not found"));
    show_and_focus_quick_add(context, *panel, false);
    return Json();
}

CommandResult hide_quick_add_window(Context const& context)
{
    auto panel = context.panels.get("quick-add");
    if (!panel)
        return std::unexpected(std::string("Quick add panel not found"));
    panel->hide();
    return Json();
}

// Unlike show and hide, this answers null when the panel is missing. start_focus counts only when
// the panel is being opened, and an absent value means false.
CommandResult toggle_quick_add_window(Context const& context, std::optional<bool> start_focus)
{
    auto panel = context.panels.get("quick-add");
    if (!panel)
        return Json();
    if (panel->is_visible()) {
        panel->hide();
        return Json();
    }
    show_and_focus_quick_add(context, *panel, start_focus.value_or(false));
    return Json();
}

CommandResult focus_main_window(Context const& context, std::optional<std::string> const& path)
{
    // Hidden first because the panel covers the screen and would lie over the main window. This
    // happens even if the main window then turns out to be missing, and a missing panel is no
    // error here.
    if (auto quick_add = context.panels.get("quick-add"))
        quick_add->hide();
    auto* main = context.app.window("main");
    if (!main)
        return std::unexpected(std::string("Main window not found"));
    main->show();
    main->focus();
    if (path)
        context.app.emit("navigate-to", Json(*path));
    return Json();
}

CommandResult show_focus_bar(Context const& context)
{
    // Sent before the panel is shown, so a page that has not started begins loading again. The
    // script's result is ignored, and a missing window is left to the panel check below.
    if (auto* window = context.app.window("focus-bar"))
        window->evaluate_script(std::string(focus_bar_reload_guard), [](auto) { });
    auto panel = context.panels.get("focus-bar");
    if (!panel)
        return std::unexpected(std::string("Focus bar panel not found"));
    // Shown, never made key: the focus bar does not take the keyboard.
    panel->show();
    return Json();
}

CommandResult hide_focus_bar(Context const& context)
{
    auto panel = context.panels.get("focus-bar");
    if (!panel)
        return std::unexpected(std::string("Focus bar panel not found"));
    panel->hide();
    return Json();
}

// Answers true without asking the desktop or the user anything.
CommandResult request_notification_permission() { return Json(true); }

// True means that the name was recognised, not that the command succeeded: a failure or a bad
// argument also returns true, with the error in the reply.
bool command_dispatcher(Context const& context, platform::Invocation const& invocation, platform::Reply const& reply)
{
    using platform::argument;
    using platform::optional_argument;
    auto const& name = invocation.command;
    auto answer = [&](CommandResult result) {
        reply(std::move(result));
        return true;
    };
    auto rejected = [&](std::string const& error) { return answer(std::unexpected(error)); };

    if (name == "show_quick_add_window")
        return answer(show_quick_add_window(context));
    if (name == "hide_quick_add_window")
        return answer(hide_quick_add_window(context));
    if (name == "toggle_quick_add_window") {
        auto start_focus = optional_argument<bool>(invocation, "startFocus");
        // Two layers: the outer result fails on an argument that cannot be read, while the inner
        // optional is empty when the page gave none.
        if (!start_focus)
            return rejected(start_focus.error());
        return answer(toggle_quick_add_window(context, *start_focus));
    }
    if (name == "focus_main_window") {
        auto path = optional_argument<std::string>(invocation, "path");
        if (!path)
            return rejected(path.error());
        return answer(focus_main_window(context, *path));
    }
    if (name == "show_focus_bar")
        return answer(show_focus_bar(context));
    if (name == "hide_focus_bar")
        return answer(hide_focus_bar(context));
    if (name == "send_notification") {
        auto title = argument<std::string>(invocation, "title");
        if (!title)
            return rejected(title.error());
        auto body = argument<std::string>(invocation, "body");
        if (!body)
            return rejected(body.error());
        return answer(null_or_error(notifications::send_notification(*title, *body)));
    }
    if (name == "request_notification_permission")
        return answer(request_notification_permission());
    // Answered once the keychain has, through the main loop: a keyring
    // prompt never holds the windows up.
    if (name == "get_auth_token") {
        auth::get_auth_token_command(invocation.args, reply);
        return true;
    }
    if (name == "set_auth_token") {
        auth::set_auth_token_command(invocation.args, reply);
        return true;
    }
    if (name == "clear_auth_token") {
        auth::clear_auth_token_command(invocation.args, reply);
        return true;
    }

    if (name == "get_sync_status") {
        // Captures the state rather than the context, which is only a reference to the caller's
        // object and may be gone when the task runs.
        on_task_pool(context, reply, [&sync = context.sync]() -> CommandResult {
            return calendar_sync::to_json(calendar_sync::get_sync_status(sync));
        });
        return true;
    }
    if (name == "start_sync_service" || name == "trigger_calendar_sync") {
        // Both texts are unpacked before anything is posted, so a bad argument starts no run and
        // no loop.
        auto api_url = argument<std::string>(invocation, "apiUrl");
        if (!api_url)
            return rejected(api_url.error());
        auto auth_token = argument<std::string>(invocation, "authToken");
        if (!auth_token)
            return rejected(auth_token.error());
        if (name == "start_sync_service") {
            on_task_pool(context, reply,
                [&pool = context.app.task_pool(), &sync = context.sync, url = *api_url, token = *auth_token]() -> CommandResult {
                    // Returns once the loop's first wait is queued, so the page's null answer says
                    // nothing about how a run went. Each call adds another loop.
                    calendar_sync::start_background_sync(pool, sync, url, token);
                    return Json();
                });
        } else {
            // Holds a pool thread until the run ends. The pool's stop token lets quitting break
            // the request off, and the page then gets the sync_stopped text.
            on_task_pool(context, reply, [&sync = context.sync, url = *api_url, token = *auth_token, stop = context.app.task_pool().stop_token()] {
                return null_or_error(calendar_sync::trigger_calendar_sync(sync, url, token, stop));
            });
        }
        return true;
    }
    if (name == "start_oauth_listener" || name == "start_oauth_flow") {
        // name refers into the invocation, but capturing it by value copies the string, so the
        // task can still compare it later.
        on_task_pool(context, reply, [&app = context.app, name, args = invocation.args] {
            return name == "start_oauth_listener" ? auth::start_oauth_listener_command(app, args)
                                                  : auth::start_oauth_flow_command(app, args);
        });
        return true;
    }
    return false;
}

}
