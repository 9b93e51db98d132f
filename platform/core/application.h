#pragma once

#include "geometry.h"
#include "task_pool.h"
#include "window.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorvel::platform {

// Objects keep their keys in the order they were written: answers and events
// reach the pages with the key order the program gives them.
using Json = nlohmann::ordered_json;

class PluginRegistry;

// A page's call of a command: who called, what, and with which arguments.
struct Invocation {
    std::string window_label;
    std::string command;
    Json args;
    // The calling page was served from the shell's own scheme. The shell
    // refuses every call of any other page before it reaches a handler.
    bool local { true };
    // Which document of the window called: a new number each time a new page
    // replaces the window's content (a reload, a navigation to another page).
    std::uint64_t document { 0 };
};

// A command's answer: a JSON value, or the error text the page's promise is rejected with.
using CommandResult = std::expected<Json, std::string>;
using Reply = std::function<void(CommandResult)>;

// Answers the program's commands. Called on the main thread; may reply later,
// from any thread (the reply is carried back to the main thread).
using CommandHandler = std::function<void(Invocation, Reply)>;

// The same, for a dispatcher that says whether it knows the command: when it
// returns false the shell rejects the call with "Command <name> not found".
using CommandDispatcher = std::function<bool(Invocation const&, Reply const&)>;

using EventHandler = std::function<void(std::string const& event, Json const& payload)>;

class Application {
public:
    virtual ~Application() = default;

    // Windows by label; nullptr when no such window is open.
    virtual Window* window(std::string const& label) = 0;
    virtual std::vector<std::string> window_labels() const = 0;
    virtual std::expected<Window*, std::string> create_window(WindowOptions const&) = 0;

    // Events to every window (the sender's included), or to one. May be called
    // from any thread; pages and listeners always get them on the main thread.
    // `sender` is the label of the window whose page emitted the event, taken by
    // the shell from the calling window so that a page cannot pass itself off as
    // another; the program's own events have none.
    virtual void emit(std::string const& event, Json const& payload, std::optional<std::string> const& sender) = 0;
    virtual void emit_to(std::string const& label, std::string const& event, Json const& payload,
        std::optional<std::string> const& sender)
        = 0;
    void emit(std::string const& event, Json const& payload) { emit(event, payload, std::nullopt); }
    void emit_to(std::string const& label, std::string const& event, Json const& payload)
    {
        emit_to(label, event, payload, std::nullopt);
    }
    // Application-wide listener: sees every event a page or the program emits.
    virtual void listen(EventHandler) = 0;

    virtual void set_command_handler(CommandHandler) = 0;
    void set_command_dispatcher(CommandDispatcher dispatcher)
    {
        set_command_handler([dispatcher = std::move(dispatcher)](Invocation invocation, Reply reply) {
            if (!dispatcher(invocation, reply))
                reply(std::unexpected("Command " + invocation.command + " not found"));
        });
    }

    // The shell's plugins, when the backend has them.
    virtual PluginRegistry* plugins() { return nullptr; }

    // Runs on the main thread, from any thread.
    virtual void run_on_main(std::function<void()>) = 0;

    // The pool for asynchronous work (commands, listeners, background loops).
    virtual TaskPool& task_pool() = 0;

    // The server time of the user's latest input that the shell learned of
    // outside its own windows' events (the key press of a global shortcut).
    // A window brought forward after it carries that time, so a window
    // manager that prevents focus stealing still gives it the keyboard.
    virtual void note_user_time(std::uint32_t) { }

    virtual std::vector<Screen> screens() const = 0;
    virtual std::optional<Screen> main_screen() const = 0;
    virtual Point pointer_location() const = 0;

    virtual int run() = 0;
    virtual void quit() = 0;
};

}
