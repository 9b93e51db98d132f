// The program itself, started as usual, telling a benchmark when its pages
// have loaded: "loaded <ns>" (wall clock, nanoseconds) when "main" has
// finished loading its page, "ready" once all three windows have.
#include "main.h"
#include "panels.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>

namespace {

long long now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}

int main(int argc, char** argv)
{
    return quorvel::main(std::vector<std::string>(argv, argv + argc), { .ready = [](quorvel::platform::Application& app) {
        auto loaded = std::make_shared<std::set<std::string>>();
        for (auto label : { "main", "quick-add", "focus-bar" }) {
            auto* window = app.window(label);
            if (!window)
                continue;
            window->set_load_handler([loaded, window, label = std::string(label)] {
                // Replaces the program's own handler of the panel: it draws each new page once out of sight.
                if (label == "quick-add")
                    window->draw_out_of_sight(quorvel::panels::out_of_sight_limit);
                if (!loaded->insert(label).second)
                    return;
                if (label == "main")
                    std::printf("loaded %lld\n", now_ns());
                if (loaded->size() == 3)
                    std::printf("ready\n");
                std::fflush(stdout);
            });
        }
    } });
}
