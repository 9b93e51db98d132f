#pragma once

#include "application.h"
#include "permissions.h"

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

// One command of a plugin. Called on the main thread, after the permission
// check; answers through the reply, at once or later from any thread.
using PluginCommand = std::function<void(Application&, Invocation const&, Reply)>;

// A plugin of the shell: a group of commands that pages call as
// "plugin:<name>|<command>".
struct Plugin {
    std::string name;
    std::map<std::string, PluginCommand, std::less<>> commands;
    // Called once on the main thread when the application starts, before any
    // window exists, with the plugin's entry of the plugin settings (null when
    // the settings have none for it).
    std::function<void(Application&, Json const& settings)> setup;
    // Called on the main thread when a window's document is gone (a new page
    // replaced it, its web process ended, or the window was destroyed), with
    // the window's label and that document's number: what the page
    // registered ends with it.
    std::function<void(Application&, std::string const& window_label, std::uint64_t document)> document_ended;
    // The plugin's own state, reachable through PluginRegistry::state.
    std::shared_ptr<void> state;
};

// The shell's plugins in the order they were registered, and the routing of
// every page call: plugin commands through the permission check to their
// plugin, every other name to the program's command handler.
class PluginRegistry {
public:
    // Fails when a plugin of that name is already registered.
    std::expected<void, std::string> add(Plugin);

    std::vector<std::string> names() const;
    Plugin const* find(std::string_view name) const;

    template<typename T>
    T* state(std::string_view name) const
    {
        auto const* plugin = find(name);
        return plugin ? static_cast<T*>(plugin->state.get()) : nullptr;
    }

    // Without lists every plugin command is refused.
    void set_permissions(PermissionList);
    PermissionList const& permissions() const { return m_permissions; }

    // Runs each plugin's setup, in registration order.
    void setup(Application&, Json const& plugin_settings) const;

    // Tells every plugin that this document of the window is gone.
    void document_ended(Application&, std::string const& window_label, std::uint64_t document) const;

    // Answers one page call. A page that the shell did not serve from its own
    // scheme is refused whatever it calls. A "plugin:" key must pass the
    // permission check; a plugin or command that does not exist then answers
    // "Command <command> not found". Any other name goes to `program`, or is
    // not found when there is none.
    void dispatch(Application&, Invocation, Reply, CommandHandler const& program) const;

private:
    std::vector<Plugin> m_plugins;
    PermissionList m_permissions;
};

}
