#pragma once

// The program's start: plugins, configuration, application, event loop.

#include "platform/core/plugins.h"
#include "setup.h"

#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorvel {

inline constexpr std::size_t configuration_stack_size = 8 * 1024 * 1024;
inline constexpr char const* configuration_thread_name = "build-config";
inline constexpr std::string_view configuration_failure = "Failed to build the generated configuration";

// Runs `body` on a new thread with that name and stack size and waits for it.
// False when the thread could not be created.
bool run_on_own_thread(char const* name, std::size_t stack_size, std::function<void()> const& body);

namespace detail {
    template<typename T>
    struct built_value {
        using type = T;
        static constexpr bool is_expected = false;
    };
    template<typename T, typename E>
    struct built_value<std::expected<T, E>> {
        using type = T;
        static constexpr bool is_expected = true;
    };
}

// Builds the configuration on its own thread with an 8 MiB stack. A build that
// fails (an error value or an exception) stops the process with one line on
// standard error and exit status 101.
template<typename Build>
auto build_configuration(Build&& build)
{
    using Built = detail::built_value<std::remove_cvref_t<std::invoke_result_t<Build>>>;
    constexpr bool is_expected = Built::is_expected;
    using Configuration = typename Built::type;

    std::optional<Configuration> configuration;
    bool started = run_on_own_thread(configuration_thread_name, configuration_stack_size, [&] {
        try {
            if constexpr (is_expected) {
                if (auto built = build())
                    configuration.emplace(std::move(*built));
            } else {
                configuration.emplace(build());
            }
        } catch (...) {
            configuration.reset();
        }
    });
    if (!started)
        setup::stop("unable to create thread with 8MiB stack");
    if (!configuration)
        setup::stop(configuration_failure);
    return std::move(*configuration);
}

// The shell's plugins, in the order the rest of the program relies on. One
// whose commands have no Linux form answers none of them ("Command ... not found").
void register_plugins(platform::PluginRegistry&, std::shared_ptr<panels::PanelManager>, std::string const& version);

// What a measuring build or a test adds to a start; the program itself passes nothing.
struct StartupObserver {
    // Called with the plugins' settings from the configuration before the
    // application is built (a test points the updater at its own server and key).
    std::function<void(platform::Json& plugin_settings)> plugin_settings;
    // Called after the setup hook, on the main thread.
    std::function<void(platform::Application&)> ready;
};

// The program's main function: runs until the application quits. The
// process's arguments (program name first) reach the application, so an
// address it is started with is handed to the running instance.
int main(std::vector<std::string> arguments, StartupObserver observer = {});

}
