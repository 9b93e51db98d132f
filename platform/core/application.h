#pragma once

#include "geometry.h"
#include "task_pool.h"
#include "window.h"

#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorvel::platform {

using Json = nlohmann::json;

// A page's call of a command: who called, what, and with which arguments.
struct Invocation {
    std::string window_label;
    std::string command;
    Json args;
};

// A command's answer: a JSON value, or the error text the page's promise is rejected with.
using CommandResult = std::expected<Json, std::string>;
using Reply = std::function<void(CommandResult)>;

// Answers the program's commands. Called on the main thread; may reply later,
// from any thread (the reply is carried back to the main thread).
using CommandHandler = std::function<void(Invocation, Reply)>;

using EventHandler = std::function<void(std::string const& event, Json const& payload)>;

class Application {
public:
    virtual ~Application() = default;

    // Windows by label; nullptr when no such window is open.
    virtual Window* window(std::string const& label) = 0;
    virtual std::vector<std::string> window_labels() const = 0;
    virtual std::expected<Window*, std::string> create_window(WindowOptions const&) = 0;

    // Events to every window (the sender's included), or to one.
    virtual void emit(std::string const& event, Json const& payload) = 0;
    virtual void emit_to(std::string const& label, std::string const& event, Json const& payload) = 0;
    // Application-wide listener: sees every event a page or the program emits.
    virtual void listen(EventHandler) = 0;

    virtual void set_command_handler(CommandHandler) = 0;

    // Runs on the main thread, from any thread.
    virtual void run_on_main(std::function<void()>) = 0;

    // The pool for asynchronous work (commands, listeners, background loops).
    virtual TaskPool& task_pool() = 0;

    virtual std::vector<Screen> screens() const = 0;
    virtual std::optional<Screen> main_screen() const = 0;
    virtual Point pointer_location() const = 0;

    virtual int run() = 0;
    virtual void quit() = 0;
};

}
