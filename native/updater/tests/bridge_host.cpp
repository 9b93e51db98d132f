// The real updater plugin behind the browser tests' simulated shell: one JSON
// message a line on standard input, answers and events a line each on
// standard output.
//   in:  {"id": 1, "window": "main", "cmd": "plugin:updater|check", "args": {}}
//   out: {"id": 1, "ok": true, "value": ...} or {"id": 1, "ok": false, "value": "why"}
//        {"event": "bridge-channel://updater/1-x", "target": "main", "payload": {...}}
// Usage: updater_bridge_host ENDPOINT PUBLIC_KEY TREE CURRENT_VERSION
#include "config/permission_lists.h"
#include "platform/headless/headless_application.h"
#include "updater/updater_plugin.h"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

using namespace quorvel;
using platform::Json;

namespace {

std::mutex s_output;

void write_line(Json const& message)
{
    std::lock_guard lock(s_output);
    std::cout << message.dump() << '\n' << std::flush;
}

}

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s ENDPOINT PUBLIC_KEY TREE CURRENT_VERSION\n", argv[0]);
        return 2;
    }
    platform::headless::HeadlessApplication app;
    platform::PluginRegistry registry;
    if (!registry.add(updater::updater_plugin({ .current_version = argv[4], .program = "/nonexistent/bin/quorvel", .tree = std::filesystem::path(argv[3]) })))
        return 1;
    auto lists = config::permission_list();
    if (!lists)
        return 1;
    registry.set_permissions(*lists);
    registry.setup(app, { { "updater", { { "endpoints", { argv[1] } }, { "pubkey", argv[2] } } } });

    std::size_t forwarded = 0;
    auto forward_events = [&] {
        auto const& events = app.events();
        for (; forwarded < events.size(); ++forwarded)
            write_line({ { "event", events[forwarded].event }, { "target", events[forwarded].target ? Json(*events[forwarded].target) : Json() }, { "payload", events[forwarded].payload } });
    };
    app.listen([&](std::string const&, Json const&) { forward_events(); });

    std::thread reader([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            auto message = Json::parse(line, nullptr, false);
            if (message.is_discarded() || !message.is_object())
                continue;
            app.run_on_main([&app, &registry, &forward_events, message] {
                auto id = message.value("id", Json());
                platform::Invocation invocation { .window_label = message.value("window", std::string("main")), .command = message.value("cmd", std::string()), .args = message.value("args", Json::object()) };
                registry.dispatch(app, std::move(invocation), [&app, &forward_events, id](platform::CommandResult result) {
                    // Events sent before the answer reach the page before it.
                    app.run_on_main([&forward_events, id, result] {
                        forward_events();
                        write_line({ { "id", id }, { "ok", result.has_value() }, { "value", result ? *result : Json(result.error()) } });
                    });
                }, nullptr);
            });
        }
        app.run_on_main([&app] { app.quit(); });
    });
    int status = app.run();
    reader.join();
    return status;
}
