// The real GTK shell in this process, on the display the test command gives
// (scripts/test-env.sh starts Xvfb), with the program's configuration and its
// embedded web export.
#include "config/application_configuration.h"
#include "config/shell_options.h"
#include "gtk/gtk_application.h"
#include "plugins/shell_plugin.h"
#include "x11_properties.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <arpa/inet.h>
#include <cairo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace quorvel;
using namespace quorvel::platform;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Spins the main loop until the condition holds or the time is up.
bool spin_until(std::function<bool()> const& condition, std::chrono::milliseconds limit = 30s)
{
    // Page loads, script results and window events arrive through the main context, so every wait
    // in these tests has to run it. The condition is tested before the clock, so a result that is
    // already there counts even when the limit has just passed.
    auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

void spin_for(std::chrono::milliseconds time)
{
    spin_until([] { return false; }, time);
}

// Makes the asynchronous script call synchronous by running the main loop until its callback has
// stored a result. The text returned is the JSON form of the value: a boolean reads true, while a
// string arrives inside quotes. That is why expected strings below carry an additional pair.
std::string evaluate(Window& window, std::string const& script)
{
    std::optional<std::expected<std::string, std::string>> result;
    window.evaluate_script(script, [&](auto value) { result = std::move(value); });
    if (!spin_until([&] { return result.has_value(); }))
        return "<timeout>";
    return *result ? **result : "error: " + result->error();
}

// Runs a promise-returning expression in the page and gives what it settled to:
// {"ok": value} or {"error": reason}.
Json settle(Window& window, std::string const& promise)
{
    // Each call stores its outcome under a name of its own, so a promise from an earlier call that
    // settles late cannot be taken for this one.
    static int next = 0;
    auto slot = "window.__settled" + std::to_string(++next);
    // Starting from Promise.resolve().then() turns an exception thrown while the expression is
    // evaluated into a rejection as well. An undefined value is stored as null, because
    // JSON.stringify would otherwise drop the "ok" key and leave an empty object.
    evaluate(window, "Promise.resolve().then(() => " + promise + ").then(v => " + slot + " = {ok: v === undefined ? null : v}, e => "
            + slot + " = {error: String(e)})");
    // Turned into text inside the page: a value handed out of the page as an
    // object may come with its keys in another order than the page holds them.
    std::string text;
    // While the promise is pending the slot is undefined, so the script yields the string null,
    // which arrives as "null" with its quotes. Any other text means that the promise has settled
    // or that the evaluation failed.
    spin_until([&] {
        text = evaluate(window, "JSON.stringify(" + slot + " ?? null)");
        return text != "\"null\"";
    }, 15s);
    // There are two layers to undo: the outer text is a JSON string, and its content is the JSON
    // of the outcome. Text that is not JSON, such as "<timeout>", gives a discarded value instead
    // of an exception, and the caller's comparison then fails.
    auto quoted = Json::parse(text, nullptr, false);
    return quoted.is_string() ? Json::parse(quoted.get<std::string>(), nullptr, false) : quoted;
}

// dump() writes the command as a quoted and escaped literal, and the arguments as an object
// literal, so both can be placed in the script as they are.
Json invoke(Window& window, std::string const& command, Json args = Json::object())
{
    return settle(window, "window.__TAURI__.core.invoke(" + Json(command).dump() + ", " + args.dump() + ")");
}

// The shape settle() gives for a rejected promise. The reason goes through String(), so a plain
// string stays as it is, while an Error object would gain an "Error: " prefix and not match.
Json rejection(std::string const& text)
{
    return { { "error", text } };
}

// A web server on the loopback address answering every request with one page.
class LocalServer {
public:
    explicit LocalServer(std::string page)
        : m_page(std::move(page))
    {
        // The socket listens and its port is known before the constructor returns, so url() can be
        // used at once, even if the thread has not run yet.
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so parallel runs do not collide.
        // getsockname() below tells which one it chose.
        address.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, because the thread uses the socket and the other members as soon as it
        // runs.
        m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
    }

    ~LocalServer()
    {
        // The thread has to end before its socket is closed, or it could go on polling a
        // descriptor number that now belongs to something else.
        m_thread.request_stop();
        m_thread.join();
        ::close(m_socket);
    }

    std::string url(std::string const& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Counts accepted connections, including those that sent no readable request line. A count of
    // zero therefore means that nobody connected at all.
    int requests() const { return m_requests; }
    // How many requests asked for this path.
    int requests_for(std::string const& path) const
    {
        // The server thread appends to the list while the test reads it, so both sides take the
        // lock.
        std::lock_guard lock(m_mutex);
        return int(std::count(m_paths.begin(), m_paths.end(), path));
    }

private:
    void serve(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            pollfd waiting { m_socket, POLLIN, 0 };
            // The 50 ms limit is what lets an idle thread notice the stop request. A blocking
            // accept() would keep the destructor waiting.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char chunk[2048];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends the headers. A client that stays silent for two seconds or sends 16384 bytes
            // without that line does not hold the thread any longer.
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
                pollfd readable { client, POLLIN, 0 };
                if (::poll(&readable, 1, 2000) <= 0)
                    break;
                auto n = ::read(client, chunk, sizeof chunk);
                if (n <= 0)
                    break;
                request.append(chunk, std::size_t(n));
            }
            {
                // "GET /path HTTP/1.1"
                auto first = request.substr(0, request.find("\r\n"));
                // The path lies between the first and the last space. In "GET /page HTTP/1.1"
                // these are at 3 and 9, so five characters from position 4 give "/page". With no
                // space, or only one, nothing is recorded.
                auto from = first.find(' '), to = first.rfind(' ');
                std::lock_guard lock(m_mutex);
                if (from != std::string::npos && to > from)
                    m_paths.push_back(first.substr(from + 1, to - from - 1));
            }
            ++m_requests;
            // The content length and the closed connection both mark the end of the page, so the
            // browser does not wait for more data.
            auto response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(m_page.size())
                + "\r\nConnection: close\r\n\r\n" + m_page;
            auto written = ::write(client, response.data(), response.size());
            (void)written;
            ::close(client);
        }
    }

    std::string m_page;
    int m_socket { -1 };
    int m_port { 0 };
    std::atomic<int> m_requests { 0 };
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
    // Declared last so that it is destroyed first, and so that the members it uses exist before
    // it.
    std::jthread m_thread;
};

// Built on the first call and kept for the whole process, so references into it stay valid from
// one test to the next.
config::ApplicationConfiguration const& configuration()
{
    static auto const built = config::generated_context();
    return *built;
}

namespace x11 = quorvel::tests::x11;

GtkWindow* native(Window* window)
{
    return gtk::native_window(*window);
}

// SetUp fills m_options, a test may then change them, and run() moves them into the shell. Changes
// must therefore come before run(), and run() can be used once in a test. The shell stays in m_app
// after run() returns, until TearDown or the test itself destroys it.
class GtkShell : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        m_data = std::filesystem::temp_directory_path() / ("quorvel-shell-test-" + std::to_string(::getpid()));
        m_options = config::shell_options(configuration());
        m_options.application_id = "com.quorvel.tests.shell";
        // Together with the separate id, this keeps a test's shell from handing its activation to
        // one that is already running.
        m_options.single_instance = false;
        m_options.data_directory = m_data;
        // The opener only records the address. No browser starts, and the tests can check exactly
        // what would have been opened.
        ASSERT_TRUE(m_options.plugins.add(plugins::shell_plugin([this](std::string const& address) -> std::expected<void, std::string> {
            m_opened.push_back(address);
            return {};
        })));
    }

    void TearDown() override
    {
        // The shell goes first, then the loop runs briefly so that work left by the closing
        // windows can finish before the data directory is removed under it. The reset does nothing
        // when a test has already destroyed the shell.
        m_app.reset();
        spin_for(50ms);
        std::filesystem::remove_all(m_data);
    }

    // Builds the shell and runs `body` inside it once it has started.
    void run(std::function<void()> body)
    {
        // The body runs from within the activation, with the shell's loop active. A failing ASSERT
        // returns from the body only, so quit() is still reached and run() comes to an end.
        m_options.on_activate = [this, body = std::move(body)](Application& app, bool) {
            body();
            app.quit();
        };
        auto app = gtk::create_application(std::move(m_options));
        ASSERT_TRUE(app.has_value()) << app.error();
        m_app = std::move(*app);
        // Set before the shell runs, so it is in place for the first call any page makes.
        // Returning false means that the command is unknown here, and the page is then told
        // "Command ... not found".
        m_app->set_command_dispatcher([this](Invocation const& invocation, Reply const& reply) {
            // Recorded before the command is looked at, so unknown commands are listed too. An
            // empty list therefore shows that no call came this far.
            m_calls.push_back(invocation.command);
            m_callers.push_back(invocation.window_label);
            if (invocation.command == "echo") {
                reply(Json { { "window", invocation.window_label }, { "args", invocation.args } });
            } else if (invocation.command == "fail") {
                reply(std::unexpected(std::string("it failed")));
            } else if (invocation.command == "slow") {
                // Answered from the pool; the answer must come back to the main thread.
                auto delay = invocation.args.value("ms", 20);
                // The task holds its own copy of reply, because the dispatcher has returned long
                // before the answer is given.
                m_app->task_pool().post([this, reply, delay] {
                    m_pool_started = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    // Written before the reply is sent. The test reads it only after the answer
                    // has reached the page, so the two do not overlap.
                    m_pool_thread = std::this_thread::get_id();
                    reply(Json("from the pool"));
                    // Set only after reply() has returned, so it shows that answering ran to its
                    // end, even with the shell being destroyed.
                    m_pool_replied = true;
                });
            } else {
                return false;
            }
            return true;
        });
        m_app->run();
    }

    // Returns once the page has loaded, so scripts can be run in it straight away. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    Window& open(platform::WindowOptions const& options)
    {
        auto created = m_app->create_window(options);
        EXPECT_TRUE(created.has_value()) << (created ? "" : created.error());
        auto& window = **created;
        bool loaded = false;
        // Setting the handler after the creation is early enough, as the main loop has not run in
        // between and a finished load cannot have been reported yet.
        window.set_load_handler([&] { loaded = true; });
        EXPECT_TRUE(spin_until([&] { return loaded; })) << "page of " << options.label << " never loaded";
        // The handler refers to a local variable. It has to be taken off before returning, or a
        // later load of the same window would write to a variable that is gone.
        window.set_load_handler({});
        return window;
    }

    // The program's three windows, as the configuration declares them.
    std::array<Window*, 3> open_configured()
    {
        // The order is that of the configuration: main, quick-add, focus-bar. Callers unpack the
        // array by position.
        std::array<Window*, 3> windows {};
        for (std::size_t i = 0; i < 3; ++i)
            windows[i] = &open(config::window_options(configuration().windows[i]));
        return windows;
    }

    gtk::GtkBackendOptions m_options;
    std::unique_ptr<Application> m_app;
    std::filesystem::path m_data;
    std::vector<std::string> m_opened;
    std::vector<std::string> m_calls;
    // Runs parallel to m_calls: the entry at the same index is the window that made the call.
    std::vector<std::string> m_callers;
    std::thread::id m_pool_thread;
    // These two flags are set on a pool thread and read by the test without any lock, hence
    // atomic.
    std::atomic<bool> m_pool_started { false };
    std::atomic<bool> m_pool_replied { false };
};

}

TEST_F(GtkShell, ServesEveryPageAndFileFromTheEmbeddedTable)
{
    run([&] {
        auto& main = open(config::window_options(configuration().windows[0]));
        auto index = config::embedded_assets().get("/index.html");
        ASSERT_TRUE(index.has_value());
        EXPECT_TRUE(std::string_view(webkit_web_view_get_uri(gtk::native_view(main))).starts_with("quorvel-app://localhost/"));
        EXPECT_EQ(evaluate(main, "window.isSecureContext"), "true") << "the scheme must count as secure";
        EXPECT_EQ(evaluate(main, "navigator.userAgent.toLowerCase().includes('tauri')"), "true");

        // Gives the status, content type, content security policy and body length of a response as
        // one array. A null in third place means that the header was not sent. Comparing lengths
        // shows which file was served without copying its content out of the page.
        auto fetch = [&](std::string const& path) {
            return settle(main,
                "fetch(" + Json(path).dump()
                    + ").then(async r => [r.status, r.headers.get('content-type'), r.headers.get('content-security-policy'), "
                      "(await r.arrayBuffer()).byteLength])");
        };
        auto root_size = Json(index->size());
        EXPECT_EQ(fetch("/"), (Json { { "ok", { 200, "text/html", nullptr, root_size } } }));
        // The query is not part of the file name: the lookup has to drop "?_rsc=1x2" and find
        // index.txt.
        EXPECT_EQ(fetch("/index.txt?_rsc=1x2"),
            (Json { { "ok", { 200, "text/plain", nullptr, config::embedded_assets().get("/index.txt")->size() } } }));
        EXPECT_EQ(fetch("/no-such-route"), (Json { { "ok", { 200, "text/html", nullptr, root_size } } }))
            << "a route that is not exported gets the root page";
        // Script names are not fixed in the test, so it takes the first one the table offers. One
        // is enough to check the content type.
        for (auto const& entry : config::embedded_assets().entries) {
            if (!entry.path.ends_with(".js"))
                continue;
            auto size = config::embedded_assets().get(entry.path)->size();
            EXPECT_EQ(fetch(std::string(entry.path)), (Json { { "ok", { 200, "text/javascript", nullptr, size } } })) << entry.path;
            break;
        }

        // What the page drew: its own background and some text, not a blank view.
        std::filesystem::create_directories(QUORVEL_ARTIFACTS);
        auto png = std::string(QUORVEL_ARTIFACTS) + "/shell-root.png";
        // Text in the document does not mean that it has been painted yet, so the snapshot waits
        // for the text and then for another second.
        spin_until([&] { return evaluate(main, "document.body && document.body.innerText.trim().length > 0") == "true"; });
        spin_for(1s);
        std::optional<std::expected<void, std::string>> saved;
        gtk::save_snapshot(main, png, [&](auto result) { saved = result; });
        ASSERT_TRUE(spin_until([&] { return saved.has_value(); }));
        ASSERT_TRUE(saved->has_value()) << saved->error();
        auto* surface = cairo_image_surface_create_from_png(png.c_str());
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        auto* data = cairo_image_surface_get_data(surface);
        int light = 0, dark = 0;
        // Every second pixel in both directions is read, a quarter of the image. The light limit
        // of an eighth of all pixels is thus half of those read: for 1200 × 800 that is 120000 of
        // 240000.
        for (int y = 0; y < height; y += 2) {
            for (int x = 0; x < width; x += 2) {
                // A row may be longer than its pixels need, so rows are reached by the stride.
                // Each pixel takes four bytes, and the average of three of them does not depend on
                // the order of the colours.
                auto* pixel = data + y * stride + x * 4;
                int luminance = (pixel[0] + pixel[1] + pixel[2]) / 3;
                light += luminance > 200;
                dark += luminance < 100;
            }
        }
        cairo_surface_destroy(surface);
        EXPECT_GT(light, width * height / 8) << "the page's light background";
        EXPECT_GT(dark, 50) << "text drawn on it";
    });
}

TEST_F(GtkShell, CommandsAndEventsTravelBetweenThePagesAndTheShell)
{
    run([&] {
        auto [main, quick_add, focus_bar] = open_configured();

        EXPECT_EQ(invoke(*main, "echo", { { "n", 1 } }), Json::parse(R"({"ok":{"window":"main","args":{"n":1}}})"));
        EXPECT_EQ(invoke(*quick_add, "fail"), rejection("it failed"));
        // The dispatcher returned false for this one, which differs from "fail": that command
        // exists and rejects with its own text.
        EXPECT_EQ(invoke(*quick_add, "nope"), rejection("Command nope not found"));
        EXPECT_EQ(invoke(*focus_bar, "echoo"), rejection("Command echoo not found"));
        EXPECT_EQ(invoke(*main, "slow", { { "ms", 30 } }), Json::parse(R"({"ok":"from the pool"})"));
        EXPECT_NE(m_pool_thread, std::this_thread::get_id()) << "the command ran on the pool";

        // The shell's own plugins, behind the permission lists.
        EXPECT_EQ(invoke(*focus_bar, "plugin:app|name"), Json::parse(R"({"ok":"Quorvel"})"));
        EXPECT_EQ(invoke(*focus_bar, "plugin:app|version"), Json::parse(R"({"ok":"0.1.0-beta.17"})"));
        // The same plugin answers outer_size for this window further down, so permission is given
        // for each command and not for the plugin as a whole.
        EXPECT_EQ(invoke(*focus_bar, "plugin:window|set_size", { { "value", { { "width", 10 }, { "height", 10 } } } }),
            rejection("Command plugin:window|set_size not allowed by ACL"));
        EXPECT_EQ(invoke(*main, "plugin:shell|execute", { { "program", "sh" } }), rejection("Command plugin:shell|execute not allowed by ACL"));
        // The page may call this command, so the answer is about the plugin that is not there and
        // not about permission.
        EXPECT_EQ(invoke(*main, "plugin:updater|check"), rejection("Command check not found")) << "no updater in this shell";
        EXPECT_EQ(invoke(*main, "plugin:event|emit", { { "payload", 1 } }),
            rejection("invalid args `event` for command `plugin:event|emit`: command plugin:event|emit missing required key event"));
        auto size = invoke(*focus_bar, "plugin:window|outer_size");
        EXPECT_EQ(size, Json::parse(R"({"ok":{"width":200,"height":36}})"));

        // An event from one page reaches all three, its sender included, each told who sent it: the shell
        // stamps the label of the calling window, whatever the page puts in its arguments.
        for (auto* window : { main, quick_add, focus_bar })
            evaluate(*window, "window.__events = []; window.__TAURI__.event.listen('ping', e => window.__events.push([e.payload, e.sender]))");
        // The page claims to be focus-bar, yet the events checked below must name quick-add as the
        // sender. Waiting for the reply also puts this event ahead of the program's, so the order
        // is fixed.
        EXPECT_EQ(settle(*quick_add, "window.__TAURI__.core.invoke('plugin:event|emit', {event: 'ping', payload: {from: 'quick-add'}, sender: 'focus-bar'})"),
            Json::parse(R"({"ok":null})"));
        m_app->emit("ping", Json("from the program"));
        for (auto* window : { main, quick_add, focus_bar }) {
            EXPECT_TRUE(spin_until([&] { return evaluate(*window, "window.__events.length") == "2"; }, 10s)) << window->label();
            // The expected text is a JSON string that contains JSON, hence the escaped quotes. An
            // event sent by the program has no window behind it, so its sender is null.
            EXPECT_EQ(evaluate(*window, "JSON.stringify(window.__events)"),
                R"("[[{\"from\":\"quick-add\"},\"quick-add\"],[\"from the program\",null]]")")
                << window->label();
        }

        // To one window only, from a page and from the program (on any thread).
        for (auto* window : { main, quick_add, focus_bar })
            evaluate(*window, "window.__mine = []; window.__TAURI__.event.listen('only-you', e => window.__mine.push([e.payload, e.sender]))");
        settle(*main, "window.__TAURI__.event.emitTo('focus-bar', 'only-you', 'from main')");
        // The main thread blocks in join() and cannot run its loop, so emit_to() has to return
        // without waiting for the main thread. Delivery follows in the spin below.
        std::thread([&] { m_app->emit_to("focus-bar", "only-you", Json("from a thread")); }).join();
        EXPECT_TRUE(spin_until([&] { return evaluate(*focus_bar, "window.__mine.length") == "2"; }, 10s));
        EXPECT_EQ(evaluate(*focus_bar, "JSON.stringify(window.__mine)"), R"("[[\"from main\",\"main\"],[\"from a thread\",null]]")");
        // Gives a wrongly addressed event time to arrive before the other two windows are checked
        // for silence.
        spin_for(300ms);
        EXPECT_EQ(evaluate(*main, "window.__mine.length"), "0");
        EXPECT_EQ(evaluate(*quick_add, "window.__mine.length"), "0");
    });
}

TEST_F(GtkShell, ACallThatCannotBeReadIsStillAnswered)
{
    run([&] {
        auto& main = open(config::window_options(configuration().windows[0]));
        // A lone surrogate survives JSON.stringify as an escape that no strict reader takes.
        for (auto const* call : { "window.__TAURI__.core.invoke('echo', {title: 'a\\ud800b'})",
                 "window.__TAURI__.event.emit('ping', {text: '\\udfff'})" }) {
            auto settled = settle(main, call);
            // Stops here when the call settled otherwise, as the next line reads the error as a
            // string.
            ASSERT_TRUE(settled.contains("error")) << call << " -> " << settled;
            EXPECT_TRUE(settled["error"].get<std::string>().starts_with("The shell could not read this call: ")) << settled;
        }
        EXPECT_TRUE(std::ranges::find(m_calls, "echo") == m_calls.end()) << "nothing ran";
        // The bridge still works for the next call.
        EXPECT_EQ(invoke(main, "echo", { { "n", 2 } }), Json::parse(R"({"ok":{"window":"main","args":{"n":2}}})"));
    });
}

TEST_F(GtkShell, WindowsCarryTheirConfiguredAttributes)
{
    run([&] {
        auto [main, quick_add, focus_bar] = open_configured();
        EXPECT_TRUE(main->is_visible());
        EXPECT_FALSE(quick_add->is_visible());
        EXPECT_FALSE(focus_bar->is_visible());
        quick_add->show();
        focus_bar->show();
        // The X properties below are read from the server, so the windows have to be mapped first.
        // The wait after it leaves time for the last changes to arrive.
        spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk::native_window(*focus_bar))); }, 5s);
        spin_for(200ms);

        EXPECT_EQ(main->frame().width, 1200);
        EXPECT_EQ(main->frame().height, 800);
        EXPECT_EQ(focus_bar->frame().width, 200);
        EXPECT_EQ(focus_bar->frame().height, 36);
        EXPECT_EQ(quick_add->frame().width, 800);
        auto screen = m_app->main_screen();
        ASSERT_TRUE(screen.has_value());
        // On a screen 1920 wide this gives (1920 - 1200) / 2 = 360 from its left edge. An odd
        // difference ends in half a pixel, which is why one pixel either way is accepted.
        EXPECT_NEAR(main->frame().x, screen->frame.x + (screen->frame.width - 1200) / 2, 1) << "centred";
        EXPECT_NEAR(main->frame().y, screen->frame.y + (screen->frame.height - 800) / 2, 1) << "centred";

        auto hints = x11::size_hints(native(main));
        ASSERT_TRUE(hints.has_value());
        EXPECT_TRUE(hints->has_min);
        EXPECT_EQ(hints->min_width, 800);
        EXPECT_EQ(hints->min_height, 600);
        // A largest size may be announced, as long as it does not equal the smallest: equal sizes
        // are how X11 windows say that they cannot be resized.
        EXPECT_FALSE(hints->has_max && hints->max_width == hints->min_width) << "main is resizable";
        for (auto* fixed : { quick_add, focus_bar }) {
            auto fixed_hints = x11::size_hints(native(fixed));
            ASSERT_TRUE(fixed_hints.has_value());
            EXPECT_TRUE(fixed_hints->has_min && fixed_hints->has_max) << fixed->label();
            EXPECT_EQ(fixed_hints->min_width, fixed_hints->max_width) << fixed->label() << " cannot be resized";
            EXPECT_EQ(fixed_hints->min_height, fixed_hints->max_height) << fixed->label() << " cannot be resized";
        }

        auto main_state = x11::net_wm_state(native(main));
        EXPECT_FALSE(main_state.contains("_NET_WM_STATE_ABOVE"));
        EXPECT_FALSE(main_state.contains("_NET_WM_STATE_SKIP_TASKBAR"));
        for (auto* panel : { quick_add, focus_bar }) {
            auto state = x11::net_wm_state(native(panel));
            EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << panel->label() << " stays above";
            EXPECT_TRUE(state.contains("_NET_WM_STATE_STICKY")) << panel->label() << " is on every workspace";
            EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << panel->label() << " is not in the task bar";
            // 0xFFFFFFFF is the value that stands for all desktops in the window manager hints.
            // The sticky state above asks for the same thing in another way.
            EXPECT_EQ(x11::property(native(panel), "_NET_WM_DESKTOP", "CARDINAL"), (std::vector<unsigned long> { 0xFFFFFFFF }));
            auto motif = x11::property(native(panel), "_MOTIF_WM_HINTS");
            ASSERT_GE(motif.size(), 3u) << panel->label();
            // The first value is a set of flags, and bit 2 says that the decorations field counts.
            // That field is the third value, and 0 there asks for no decorations. Without the flag
            // a 0 would mean nothing.
            EXPECT_TRUE(motif[0] & 2) << "decorations are set";
            EXPECT_EQ(motif[2], 0u) << panel->label() << " has no frame or title bar";

            // Clear only where the display composites: elsewhere clear pixels come out black.
            bool composited = gdk_screen_is_composited(gdk_screen_get_default());
            GdkRGBA background {};
            webkit_web_view_get_background_color(gtk::native_view(*panel), &background);
            EXPECT_EQ(background.alpha, composited ? 0 : 1) << panel->label() << "'s page background";
            EXPECT_EQ(x11::depth(native(panel)), composited ? 32 : 24) << panel->label() << "'s visual";
        }
        GdkRGBA main_background {};
        webkit_web_view_get_background_color(gtk::native_view(*main), &main_background);
        EXPECT_EQ(main_background.alpha, 1);

        // The focus bar does not take the keyboard when it appears, but can take it.
        EXPECT_EQ(x11::property(native(focus_bar), "_NET_WM_USER_TIME", "CARDINAL"), (std::vector<unsigned long> { 0 }));
        EXPECT_NE(x11::property(native(quick_add), "_NET_WM_USER_TIME", "CARDINAL"), (std::vector<unsigned long> { 0 }));
        for (auto* window : { main, quick_add, focus_bar })
            EXPECT_EQ(x11::input_hint(native(window)), true) << window->label() << " can take the keyboard";

        // Every window carries the 32 × 32 icon.
        auto icon = x11::property(native(main), "_NET_WM_ICON", "CARDINAL");
        // The property holds width, height and then one value for each pixel: 2 + 32 × 32 = 1026
        // values. More may follow, as one property can carry several icon sizes.
        ASSERT_GE(icon.size(), 2u + 32 * 32);
        EXPECT_EQ(icon[0], 32u);
        EXPECT_EQ(icon[1], 32u);
        EXPECT_EQ(evaluate(*main, "document.title.length > 0"), "true");
        EXPECT_EQ(std::string(gtk_window_get_title(gtk::native_window(*main))), "Quorvel");
        EXPECT_EQ(std::string(gtk_window_get_title(gtk::native_window(*quick_add))), "Quick Add Task");
        EXPECT_EQ(std::string(gtk_window_get_title(gtk::native_window(*focus_bar))), "Focus");
    });
}

TEST_F(GtkShell, PagesStayOnTheShellsOwnPagesAndOnlyWebAndMailAddressesGoToTheBrowser)
{
    LocalServer elsewhere("<!doctype html><title>elsewhere</title>");
    run([&] {
        auto [main, quick_add, focus_bar] = open_configured();
        (void)quick_add;
        (void)focus_bar;
        auto on_shell_page = [&] {
            return std::string_view(webkit_web_view_get_uri(gtk::native_view(*main))).starts_with("quorvel-app://localhost/");
        };
        // Clicks a real link that is added to the page and removed at once. An empty target makes
        // it an ordinary navigation of the same view, while "_blank" asks for a new window. The
        // wait lets the shell decide before the next click.
        auto click = [&](std::string const& href, std::string const& target) {
            evaluate(*main, "(() => { const a = document.createElement('a'); a.href = " + Json(href).dump() + "; "
                    + (target.empty() ? "" : "a.target = " + Json(target).dump() + "; ")
                    + "a.textContent = 'link'; document.body.appendChild(a); a.click(); a.remove(); })()");
            spin_for(300ms);
        };

        click("https://example.test/blank", "_blank");
        click("http://example.test/plain-http", "_blank");
        click("mailto:someone@example.test", "_blank");
        click("tel:+33123456789", "_blank");
        // window.open() gives null when no window was made, and settle() passes that on as the ok
        // value. The address itself still goes to the opener.
        EXPECT_EQ(settle(*main, "window.open('https://example.test/opened')"), Json::parse(R"({"ok":null})"))
            << "no window object for the page";
        spin_for(300ms);
        EXPECT_EQ(m_opened, (std::vector<std::string> { "https://example.test/blank", "http://example.test/plain-http",
                                "mailto:someone@example.test", "tel:+33123456789", "https://example.test/opened" }));

        // Nothing else leaves the shell: no other scheme, no navigation away.
        m_opened.clear();
        click("file:///etc/passwd", "_blank");
        click("ftp://example.test/file", "_blank");
        click(elsewhere.url("/link"), "");
        // The same rules have to hold for window.open() as for links, and the shell's own quorvel:
        // scheme is not handed to the browser either.
        settle(*main, "window.open('file:///etc/hosts')");
        settle(*main, "window.open('quorvel://settings')");
        evaluate(*main, "location.href = " + Json(elsewhere.url("/assigned")).dump());
        evaluate(*main, "location.href = 'file:///etc/hosts'");
        spin_for(500ms);
        // The text after << is evaluated only when the check fails, that is when the list has an
        // entry, so front() is not called on an empty list.
        EXPECT_TRUE(m_opened.empty()) << m_opened.front();
        EXPECT_TRUE(on_shell_page());
        // No refused address may have opened a window of its own, so the labels are still the
        // three from the start.
        EXPECT_EQ(m_app->window_labels(), (std::vector<std::string> { "main", "quick-add", "focus-bar" }));

        // Frames from elsewhere never load: the server sees no request at all.
        evaluate(*main, "(() => { const f = document.createElement('iframe'); f.src = " + Json(elsewhere.url("/frame")).dump()
                + "; document.body.appendChild(f); })()");
        spin_for(800ms);
        // This covers the link and the assigned address above as well as the frame, since every
        // accepted connection is counted.
        EXPECT_EQ(elsewhere.requests(), 0);

        // The shell's own pages are still reachable.
        evaluate(*main, "location.href = '/login'");
        EXPECT_TRUE(spin_until([&] {
            return std::string_view(webkit_web_view_get_uri(gtk::native_view(*main))).starts_with("quorvel-app://localhost/login");
        }, 10s));
    });
}

TEST_F(GtkShell, APressOnADragRegionItselfMovesTheWindow)
{
    if (std::system("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is missing";
    run([&] {
        // The script puts the strips at the top of the page with a very high z-index, so no page
        // content can catch the press. The child covers the first 100 pixels of the 400 pixel wide
        // strip, leaving the rest as the strip itself.
        auto& main = open(config::window_options(configuration().windows[0]));
        // A marked strip with an unmarked child, and a strip marked "false".
        evaluate(main, R"((() => {
            for (const [id, mark, top] of [["drag", "", 0], ["nodrag", "false", 80]]) {
                const strip = document.createElement("div");
                strip.id = id;
                strip.setAttribute("data-tauri-drag-region", mark);
                strip.style.cssText = `position:fixed;left:0;top:${top}px;width:400px;height:40px;z-index:2147483647;background:#eee`;
                document.body.appendChild(strip);
            }
            const child = document.createElement("span");
            child.style.cssText = "position:absolute;left:0;top:0;width:100px;height:40px";
            document.getElementById("drag").appendChild(child);
        })())");
        spin_for(300ms);
        // Returns how far the window moved. Position and origin are read anew on each call,
        // because an earlier drag has left the window somewhere else.
        auto drag_from = [&](int x, int y) {
            gint left = 0, top = 0;
            // xdotool works in screen coordinates, so the view's place on the screen is added to
            // the point given within the page.
            gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(gtk::native_view(main))), &left, &top);
            auto before = main.frame();
            auto xdotool = [](std::string const& arguments) {
                EXPECT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
                // The loop runs after each step so that the page sees the press before the pointer
                // moves. Sent all at once, the motion could be over before the drag has begun.
                spin_for(300ms);
            };
            xdotool("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y));
            xdotool("mousedown 1");
            xdotool("mousemove_relative -- 60 40");
            xdotool("mousemove_relative -- 0 0");
            xdotool("mouseup 1");
            auto after = main.frame();
            return std::pair { after.x - before.x, after.y - before.y };
        };
        // The points follow from the layout: (300, 20) lies on the strip beyond its child, (50,
        // 20) on the child, and (300, 100) on the second strip, which spans 80 to 120 from the
        // top.
        EXPECT_EQ(drag_from(300, 20), (std::pair { 60.0, 40.0 })) << "the marked strip moves the window";
        EXPECT_EQ(drag_from(50, 20), (std::pair { 0.0, 0.0 })) << "its child does not";
        EXPECT_EQ(drag_from(300, 100), (std::pair { 0.0, 0.0 })) << "nor does a strip marked \"false\"";
    });
}

TEST_F(GtkShell, APageFromAnotherOriginReachesNoCommandAndNoEvent)
{
    LocalServer elsewhere("<!doctype html><title>elsewhere</title><p>a page from another origin</p>");
    run([&] {
        auto& main = open(config::window_options(configuration().windows[0]));
        // The label begins like that of the main window, so a permission check that compared only
        // the beginning would let this page in.
        auto& stranger = open({ .label = "main-2", .url = elsewhere.url("/page"), .title = "stranger", .size = { 400, 300 } });
        // The refusals below mean something only if the page really came from the other address,
        // so this is settled first.
        ASSERT_EQ(std::string(webkit_web_view_get_uri(gtk::native_view(stranger))), elsewhere.url("/page"));

        EXPECT_EQ(invoke(stranger, "echo"), rejection("Command echo not allowed by ACL"));
        // The dispatcher of this fixture does not know the command and would lead to "not found".
        // The refusal shows that permission is checked before the command is looked up.
        EXPECT_EQ(invoke(stranger, "get_auth_token"), rejection("Command get_auth_token not allowed by ACL"));
        EXPECT_EQ(invoke(stranger, "plugin:event|emit", { { "event", "ping" } }), rejection("Command plugin:event|emit not allowed by ACL"));
        EXPECT_EQ(invoke(stranger, "plugin:shell|open", { { "path", "https://example.test" } }),
            rejection("Command plugin:shell|open not allowed by ACL"));
        EXPECT_EQ(std::ranges::count(m_callers, "main-2"), 0) << "the program's handler was never reached";
        EXPECT_TRUE(m_opened.empty());

        // Events carry what only the shell's pages may see.
        for (auto* window : { &main, &stranger })
            evaluate(*window, "window.__got = []; window.__TAURI__.event.listen('secret', e => window.__got.push(e.payload))");
        m_app->emit("secret", Json("code"));
        // Naming the window directly must not get round the rule that applies to the broadcast
        // above.
        m_app->emit_to("main-2", "secret", Json("code"));
        // The main window serves as the control: once it has the event, the empty list in the
        // other page is not just a matter of time or of an event that was never sent.
        EXPECT_TRUE(spin_until([&] { return evaluate(main, "window.__got.length") == "1"; }, 10s));
        spin_for(300ms);
        EXPECT_EQ(evaluate(stranger, "JSON.stringify(window.__got)"), "\"[]\"");

        // Nor can it move on to yet another address.
        evaluate(stranger, "location.href = " + Json(elsewhere.url("/next")).dump());
        spin_for(500ms);
        EXPECT_EQ(elsewhere.requests_for("/next"), 0);
        // Exactly one request for the first page also shows that the refused navigation did not
        // cause it to load again.
        EXPECT_EQ(elsewhere.requests_for("/page"), 1);
    });
}

TEST_F(GtkShell, PoolWorkThatAnswersAfterTheShellIsGoneIsDropped)
{
    run([&] {
        auto& main = open(config::window_options(configuration().windows[0]));
        // Sent with evaluate() and not invoke(), which would stay here until the answer had come
        // back.
        evaluate(main, "window.__TAURI__.core.invoke('slow', {ms: 400})");
        // The task has to be running before the shell goes away. One still in the queue would be
        // dropped, and m_pool_replied would stay false.
        spin_until([&] { return m_pool_started.load(); }, 10s);
    });
    // The pool's task still sleeps: destroying the shell waits for it, and
    // its answer finds no shell to go to. (Work not started yet is dropped.)
    auto started = Clock::now();
    m_app.reset();
    EXPECT_TRUE(m_pool_replied);
    // The task sleeps for 400 ms and the shell is left soon after it starts. Asking for only 100
    // ms leaves room for the time run() takes to return.
    EXPECT_GE(Clock::now() - started, 100ms);
    // Runs the loop once more with the shell gone, so that an answer still queued for the main
    // thread would be handled now and show any use of the destroyed shell.
    spin_for(300ms);
}

TEST_F(GtkShell, AddressesGivenAtStartAreOpenedAfterTheFirstActivation)
{
    std::vector<std::string> order;
    // The first entry is the program name, as in argv, and the second is the address to open. Both
    // this and on_open are set before run(), which moves the options away.
    m_options.arguments = { "quorvel", "quorvel://settings/tags?x=1" };
    m_options.on_open = [&](Application&, std::vector<std::string> const& uris) {
        for (auto const& uri : uris)
            order.push_back("open " + uri);
    };
    // The body is followed by quit() at once, so this also shows that the address is still
    // delivered when the shell is asked to end during its first activation.
    run([&] { order.push_back("activate"); });
    EXPECT_EQ(order, (std::vector<std::string> { "activate", "open quorvel://settings/tags?x=1" }));
}

namespace {

// The URI a window's view has been asked to load; empty while it has been asked for none.
std::string asked_uri(Window& window)
{
    // The child need not be a web view, so its type is checked first. No view and a view without
    // an address both give the empty string.
    auto* view = gtk_bin_get_child(GTK_BIN(native(&window)));
    char const* uri = WEBKIT_IS_WEB_VIEW(view) ? webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view)) : nullptr;
    return uri ? uri : "";
}

// A loopback port that takes connections and never answers them: a page there never finishes loading.
class SilentServer {
public:
    // There is no accept() here: the system completes connections on its own up to the listen
    // backlog, so a browser connects, sends its request and waits for an answer.
    SilentServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_socket { -1 };
    int m_port { 0 };
};

}

TEST_F(GtkShell, OtherPagesStartLoadingOnceTheFirstWindowsPageHasLoaded)
{
    m_options.first_page_window = "main";
    run([&] {
        auto const& windows = configuration().windows;
        auto main = m_app->create_window(config::window_options(windows[0]));
        auto quick_add = m_app->create_window(config::window_options(windows[1]));
        ASSERT_TRUE(main && quick_add);
        // The load handlers refer to these locals, so they are taken off again at the end of the
        // body, before the locals go away.
        bool main_loaded = false, quick_add_loaded = false;
        // Starts as a text that is not empty, so the comparison with "" below fails if main's
        // handler never ran.
        std::string asked_when_main_loaded = "<main never loaded>";
        (*main)->set_load_handler([&] {
            main_loaded = true;
            asked_when_main_loaded = asked_uri(**quick_add);
        });
        (*quick_add)->set_load_handler([&] { quick_add_loaded = true; });
        // Checked right after the creation, before the main loop has run, so main's page cannot
        // have finished loading yet.
        EXPECT_EQ(asked_uri(**quick_add), "") << "the panel's page waits for main's";
        ASSERT_TRUE(spin_until([&] { return main_loaded && quick_add_loaded; }));
        // The value was taken inside main's load handler, so the panel's page starts after that
        // moment and not merely at about the same time.
        EXPECT_EQ(asked_when_main_loaded, "") << "nothing asked for until main's page had loaded";
        EXPECT_NE(asked_uri(**quick_add).find("calendar"), std::string::npos);

        // Later windows load at once.
        auto later = config::window_options(windows[2]);
        auto focus_bar = m_app->create_window(later);
        ASSERT_TRUE(focus_bar);
        // By now the first page has loaded, so the address is set during create_window(), without
        // a turn of the main loop.
        EXPECT_NE(asked_uri(**focus_bar), "");
        (*main)->set_load_handler({});
        (*quick_add)->set_load_handler({});
    });
}

TEST_F(GtkShell, AFirstPageThatNeverLoadsHoldsTheOthersUpForItsLimitOnly)
{
    // Lives outside the body so that its port stays open for as long as the shell runs. A closed
    // port would end the load with an error instead of leaving it pending.
    SilentServer silent;
    m_options.first_page_window = "main";
    // Short, so that the test does not wait for the usual limit, yet long enough for the check at
    // 200 ms to fall well within it.
    m_options.first_page_limit = 400ms;
    run([&] {
        auto first = config::window_options(configuration().windows[0]);
        first.url = silent.url();
        auto main = m_app->create_window(first);
        auto started = Clock::now();
        auto quick_add = m_app->create_window(config::window_options(configuration().windows[1]));
        ASSERT_TRUE(main && quick_add);
        bool loaded = false;
        (*quick_add)->set_load_handler([&] { loaded = true; });
        spin_for(200ms);
        EXPECT_EQ(asked_uri(**quick_add), "") << "still within the limit";
        // Main's page is still pending at this point, so only the time limit can have let the
        // panel's page start.
        ASSERT_TRUE(spin_until([&] { return loaded; }, 20s)) << "the panel's page never loaded";
        EXPECT_GE(Clock::now() - started, 400ms);
        (*quick_add)->set_load_handler({});
    });
}
