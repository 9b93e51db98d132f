/*
 * Keeps the registered plugins in a vector and sends each page call to one outcome: a refusal, a
 * plugin command or the program's handler. add() checks names through find(), so a lookup has at
 * most one match. add() can also move the stored plugins, so a pointer from find() holds only
 * until the next add(). dispatch() moves the Reply into the handler it picks, or answers through
 * it with an error itself.
 */
#include "plugins.h"

#include "commands.h"

#include <algorithm>

namespace quorvel::platform {

std::expected<void, std::string> PluginRegistry::add(Plugin plugin)
{
    if (plugin.name.empty())
        return std::unexpected(std::string("A plugin needs a name"));
    if (find(plugin.name))
        return std::unexpected("A plugin named \"" + plugin.name + "\" is already registered");
    m_plugins.push_back(std::move(plugin));
    return {};
}

std::vector<std::string> PluginRegistry::names() const
{
    std::vector<std::string> names;
    for (auto const& plugin : m_plugins)
        names.push_back(plugin.name);
    return names;
}

Plugin const* PluginRegistry::find(std::string_view name) const
{
    auto it = std::ranges::find(m_plugins, name, &Plugin::name);
    return it == m_plugins.end() ? nullptr : &*it;
}

void PluginRegistry::set_permissions(PermissionList permissions)
{
    m_permissions = std::move(permissions);
}

void PluginRegistry::setup(Application& app, Json const& plugin_settings) const
{
    for (auto const& plugin : m_plugins) {
        if (!plugin.setup)
            continue;
        Json settings;
        // Only an object can hold entries by plugin name; with any other value, such as null, each
        // plugin gets null settings.
        if (plugin_settings.is_object()) {
            if (auto it = plugin_settings.find(plugin.name); it != plugin_settings.end())
                settings = *it;
        }
        plugin.setup(app, settings);
    }
}

void PluginRegistry::document_ended(Application& app, std::string const& window_label, std::uint64_t document) const
{
    for (auto const& plugin : m_plugins) {
        if (plugin.document_ended)
            plugin.document_ended(app, window_label, document);
    }
}

void PluginRegistry::dispatch(Application& app, Invocation invocation, Reply reply, CommandHandler const& program) const
{
    if (!invocation.local) {
        // The program's own commands carry no permission entry of their own;
        // a page from elsewhere must not reach them (nor anything else).
        reply(std::unexpected(not_allowed_by_acl(invocation.command)));
        return;
    }
    // This view points into invocation.command, so invocation must stay unmoved while key, group
    // or command is in use; only the program branch moves it, and that branch returns at once.
    std::string_view key = invocation.command;
    if (!key.starts_with("plugin:")) {
        if (!program) {
            reply(std::unexpected(command_not_found(invocation.command)));
            return;
        }
        program(std::move(invocation), std::move(reply));
        return;
    }

    auto allowed = check_permission(m_permissions, {
        .key = key,
        .window_label = invocation.window_label,
        .webview_label = invocation.window_label,
        .local = invocation.local,
    });
    if (!allowed) {
        reply(std::unexpected(allowed.error()));
        return;
    }
    // A key that passed the check has the form "plugin:<group>|<command>".
    auto body = key.substr(std::string_view("plugin:").size());
    // For "plugin:shell|open" body is "shell|open", bar is 5, group is "shell" and command is
    // "open". Without a bar the whole body is the group and command is empty.
    auto bar = body.find('|');
    auto group = body.substr(0, bar);
    auto command = bar == std::string_view::npos ? std::string_view() : body.substr(bar + 1);
    if (auto const* plugin = find(group)) {
        if (auto it = plugin->commands.find(command); it != plugin->commands.end()) {
            it->second(app, invocation, std::move(reply));
            return;
        }
    }
    reply(std::unexpected(command_not_found(command)));
}

}
