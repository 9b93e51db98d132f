// Runs the real GTK shell in this process: needs a display (the test command
// starts Xvfb) and the web export.
#include "gtk/gtk_application.h"
#include "core/directory_assets.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cairo.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace quorvel::platform;
using Clock = std::chrono::steady_clock;

namespace {

// Spins the main loop until the condition holds or the time is up.
bool spin_until(std::function<bool()> const& condition, std::chrono::seconds limit = std::chrono::seconds(30))
{
    auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

std::string evaluate(Window& window, std::string const& script)
{
    std::optional<std::expected<std::string, std::string>> result;
    window.evaluate_script(script, [&](auto value) { result = std::move(value); });
    if (!spin_until([&] { return result.has_value(); }))
        return "<timeout>";
    return *result ? **result : "error: " + result->error();
}

class GtkShell : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QUORVEL_WEB_EXPORT) / "index.html"))
            << "build the web export first";
        m_data = std::filesystem::temp_directory_path() / ("quorvel-shell-test-" + std::to_string(::getpid()));
        gtk::GtkBackendOptions options;
        options.application_id = "com.quorvel.tests.shell";
        options.single_instance = false;
        options.data_directory = m_data;
        options.assets = directory_assets(QUORVEL_WEB_EXPORT);
        options.on_activate = [this](Application& app, bool) {
            if (m_body)
                m_body();
            app.quit();
        };
        auto app = gtk::create_application(std::move(options));
        ASSERT_TRUE(app.has_value()) << app.error();
        m_app = std::move(*app);
        m_app->set_command_handler([](Invocation invocation, Reply reply) {
            if (invocation.command == "echo")
                reply(Json { { "window", invocation.window_label }, { "args", invocation.args } });
            else
                reply(std::unexpected("Command " + invocation.command + " not found"));
        });
    }

    void TearDown() override
    {
        m_app.reset();
        std::filesystem::remove_all(m_data);
    }

    Window& open(std::string const& label, bool visible = true)
    {
        auto created = m_app->create_window({ .label = label, .url = "index.html", .title = "Quorvel " + label,
            .size = { 640, 400 }, .visible = visible });
        EXPECT_TRUE(created.has_value());
        auto& window = **created;
        bool loaded = false;
        window.set_load_handler([&] { loaded = true; });
        EXPECT_TRUE(spin_until([&] { return loaded; })) << "page of " << label << " never loaded";
        window.set_load_handler({});
        return window;
    }

    std::unique_ptr<Application> m_app;
    std::filesystem::path m_data;
    std::function<void()> m_body;
    void serves_the_root_page();
    void bridge_round_trip();

    // The test body runs inside the started application and drives the loop itself.
    void run(std::function<void()> body)
    {
        m_body = std::move(body);
        m_app->run();
    }
};

}

TEST_F(GtkShell, ServesTheRootPageThroughTheShellScheme)
{
    run([&] { serves_the_root_page(); });
}

void GtkShell::serves_the_root_page()
{
    auto& main = open("main");
    EXPECT_EQ(evaluate(main, "location.href"), "\"quorvel-app://localhost/index.html\"");
    EXPECT_EQ(evaluate(main, "document.title"), "\"Quorvel\"");
    EXPECT_TRUE(spin_until([&] {
        return evaluate(main, "document.querySelector('[data-testid=app-name]')?.textContent ?? ''") == "\"Quorvel\"";
    })) << "the page never rendered its heading";
    EXPECT_EQ(evaluate(main, "window.isSecureContext"), "true") << "the scheme must count as secure";
    EXPECT_EQ(evaluate(main, "navigator.userAgent.toLowerCase().includes('tauri')"), "true");

    std::filesystem::create_directories(QUORVEL_ARTIFACTS);
    auto png = std::string(QUORVEL_ARTIFACTS) + "/shell-root.png";
    std::optional<std::expected<void, std::string>> saved;
    // Give the first paint a moment after the DOM is ready.
    spin_until([] { return false; }, std::chrono::seconds(1));
    gtk::save_snapshot(main, png, [&](auto result) { saved = result; });
    ASSERT_TRUE(spin_until([&] { return saved.has_value(); }));
    ASSERT_TRUE(saved->has_value()) << saved->error();

    // The page is a white background with dark heading text in its middle.
    auto* surface = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    auto* data = cairo_image_surface_get_data(surface);
    auto luminance = [&](int x, int y) {
        auto* pixel = data + y * stride + x * 4;
        return (pixel[0] + pixel[1] + pixel[2]) / 3;
    };
    EXPECT_GT(luminance(5, 5), 240) << "corner should be the light background";
    int dark = 0;
    for (int y = height / 2 - 40; y < height / 2 + 40; ++y)
        for (int x = width / 4; x < 3 * width / 4; ++x)
            dark += luminance(x, y) < 80;
    EXPECT_GT(dark, 200) << "the heading's text should be drawn in the middle";
    cairo_surface_destroy(surface);
}

TEST_F(GtkShell, InvokeReachesTheCommandHandlerAndEventsReachEveryWindow)
{
    run([&] { bridge_round_trip(); });
}

void GtkShell::bridge_round_trip()
{
    auto& main = open("main");
    auto& quick_add = open("quick-add", false);
    auto& focus_bar = open("focus-bar", false);

    evaluate(main, "window.__TAURI__.core.invoke('echo', {n: 1}).then(v => window.__answer = v)");
    EXPECT_TRUE(spin_until([&] { return evaluate(main, "window.__answer ?? null") != "null"; }));
    EXPECT_EQ(evaluate(main, "window.__answer"), R"({"args":{"n":1},"window":"main"})");

    evaluate(quick_add, "window.__TAURI__.core.invoke('nope').catch(e => window.__error = e)");
    EXPECT_TRUE(spin_until([&] { return evaluate(quick_add, "window.__error ?? null") != "null"; }));
    EXPECT_EQ(evaluate(quick_add, "window.__error"), "\"Command nope not found\"");

    for (auto* window : { &main, &quick_add, &focus_bar })
        evaluate(*window, "window.__events = []; window.__TAURI__.event.listen('ping', e => window.__events.push(e.payload))");
    evaluate(quick_add, "window.__TAURI__.event.emit('ping', {from: 'quick-add'})");
    for (auto* window : { &main, &quick_add, &focus_bar }) {
        EXPECT_TRUE(spin_until([&] { return evaluate(*window, "window.__events.length") == "1"; })) << window->label();
        EXPECT_EQ(evaluate(*window, "JSON.stringify(window.__events)"), R"("[{\"from\":\"quick-add\"}]")");
    }
    m_app->emit_to("focus-bar", "only-you", Json(7));
    evaluate(focus_bar, "window.__TAURI__.event.listen('only-you', e => window.__mine = e.payload)");
    evaluate(main, "window.__TAURI__.event.listen('only-you', e => window.__mine = e.payload)");
    m_app->emit_to("focus-bar", "only-you", Json(7));
    EXPECT_TRUE(spin_until([&] { return evaluate(focus_bar, "window.__mine ?? null") == "7"; }));
    spin_until([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(evaluate(main, "window.__mine ?? null"), "null");
}
