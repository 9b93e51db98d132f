// The configuration record and what the shell is given from it.
#include "config/application_configuration.h"
#include "config/shell_options.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::config;

namespace {

// The context is generated on the first call and shared by the tests, which can only read it.
ApplicationConfiguration const& configuration()
{
    static auto const built = generated_context();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
    return *built;
}

}

TEST(ApplicationConfiguration, DeclaresTheThreeWindowsInOrderWithTheirAttributes)
{
    auto const& windows = configuration().windows;
    // This has to stop the test on a mismatch, since the lines below index the three windows
    // directly.
    ASSERT_EQ(windows.size(), 3u);
    auto const& main = windows[0];
    auto const& quick_add = windows[1];
    auto const& focus_bar = windows[2];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(quick_add.label, "quick-add");
    EXPECT_EQ(focus_bar.label, "focus-bar");

    // What each window becomes on this platform.
    auto m = window_options(main), q = window_options(quick_add), f = window_options(focus_bar);
    EXPECT_EQ(m.url, "index.html");
    EXPECT_EQ(q.url, "/calendar");
    EXPECT_EQ(f.url, "/focus-bar");
    EXPECT_EQ(m.title, "Quorvel");
    EXPECT_EQ(q.title, "Quick Add Task");
    EXPECT_EQ(f.title, "Focus");
    EXPECT_EQ(m.size, (platform::Size { 1200, 800 }));
    EXPECT_EQ(q.size, (platform::Size { 800, 600 }));
    EXPECT_EQ(f.size, (platform::Size { 200, 36 }));
    EXPECT_EQ(m.min_size, (platform::Size { 800, 600 }));
    // One check for two windows: it fails if either has a minimum size.
    EXPECT_FALSE(q.min_size || f.min_size);

    // The values are given by position, so the order here must match the lambda that fills them
    // and the three rows of expectations. Swapping two names in one place would compare the wrong
    // attributes without a compile error.
    struct Flags {
        bool visible, center, focus, focusable, resizable, decorations, transparent, above, sticky, skip_taskbar;
    };
    auto flags = [](platform::WindowOptions const& o) {
        return Flags { o.visible, o.center, o.focus, o.focusable, o.resizable, o.decorations, o.transparent, o.always_on_top,
            o.visible_on_all_workspaces, o.skip_taskbar };
    };
    // Flags has no comparison of its own, so the fields are tied into tuples. The label tells
    // which window failed, as all three calls report the same line.
    auto expect = [](Flags a, Flags b, char const* label) {
        EXPECT_EQ(std::tie(a.visible, a.center, a.focus, a.focusable, a.resizable, a.decorations, a.transparent, a.above, a.sticky, a.skip_taskbar),
            std::tie(b.visible, b.center, b.focus, b.focusable, b.resizable, b.decorations, b.transparent, b.above, b.sticky, b.skip_taskbar))
            << label;
    };
    // The main window starts visible and focused as an ordinary window. The other two start
    // hidden, stay above others, show on all workspaces and keep off the taskbar. They differ in
    // centring and initial focus: the focus bar can take focus but does not ask for it.
    expect(flags(m), { true, true, true, true, true, true, false, false, false, false }, "main");
    expect(flags(q), { false, true, true, true, false, false, true, true, true, true }, "quick-add");
    expect(flags(f), { false, false, false, true, false, false, true, true, true, true }, "focus-bar");

    EXPECT_FALSE(main.shell_handles_drops) << "the main page receives dropped files itself";
    EXPECT_EQ(main.title_bar, TitleBarStyle::overlay);
    // Guards the two reads through the optional that follow.
    ASSERT_TRUE(focus_bar.effect.has_value());
    EXPECT_EQ(focus_bar.effect->material, "popover");
    EXPECT_EQ(focus_bar.effect->corner_radius, 18);
}

TEST(ApplicationConfiguration, CarriesIdentityPackagePluginAndSecuritySettings)
{
    auto const& config = configuration();
    EXPECT_EQ(config.product_name, "Quorvel");
    EXPECT_EQ(config.identifier, "com.quorvel.app");
    // Equality of versions ignores build metadata, so this line would also pass with a build part
    // added.
    EXPECT_EQ(config.package.version, *SemanticVersion::parse("0.1.0-beta.17"));
    EXPECT_EQ(config.package.version.pre_release_text(), "beta.17");
    EXPECT_EQ(config.package.description, "A minimal, clean life planner");
    EXPECT_EQ(config.package.package_name, "quorvel");
    EXPECT_EQ(config.build.dev_url.host, "localhost");
    EXPECT_EQ(config.build.dev_url.port, 3000);

    EXPECT_EQ(config.plugins.size(), 3u);
    // Both sides are compared as parsed JSON, so spacing and the order of keys do not matter.
    EXPECT_EQ(config.plugins["deep-link"], nlohmann::json::parse(R"({"desktop":{"schemes":["quorvel"]},"mobile":[]})"));
    EXPECT_EQ(config.plugins["shell"], nlohmann::json::parse(R"({"open":true})"));
    auto const& updater = config.plugins["updater"];
    ASSERT_TRUE(updater["endpoints"].is_array());
    // An empty list of endpoints is accepted too; the loop then has nothing to check.
    ASSERT_LE(updater["endpoints"].size(), 1u);
    for (auto const& endpoint : updater["endpoints"]) {
        auto address = endpoint.get<std::string>();
        EXPECT_TRUE(address.starts_with("https://")) << address;
        EXPECT_TRUE(address.ends_with("/releases/latest.json")) << address;
    }
    auto key = updater["pubkey"].get<std::string>();
    EXPECT_TRUE(key.empty() || key.size() == 152) << "a minisign public key, or none configured";

    EXPECT_FALSE(config.security.content_security_policy);
    EXPECT_FALSE(config.security.asset_protocol.enabled);
    EXPECT_TRUE(config.security.headers.empty());
    EXPECT_EQ(config.default_window_icon.width, 32);
    EXPECT_EQ(config.default_window_icon.height, 32);
    // 32 by 32 pixels with four bytes each make 4096.
    EXPECT_EQ(config.default_window_icon.rgba.size(), 4096u);
    // Compares addresses: the configuration must point at the embedded table itself, and a copy
    // with equal contents would fail.
    EXPECT_EQ(config.assets, &embedded_assets());
    // The granted permissions resolve to 121 distinct commands: 88 from the core defaults, 7 more
    // for windows, 3 for shortcuts, 16 for notifications, 2 for the process, 1 for the shell and 4
    // for the updater. A change to the grants or to a default set in use changes this number, here
    // and in the next test.
    EXPECT_EQ(config.permissions.allowed.size(), 121u);
}

TEST(ApplicationConfiguration, GivesTheShellItsIdentityAssetsAndLists)
{
    auto options = shell_options(configuration());
    EXPECT_EQ(options.application_id, "com.quorvel.app");
    EXPECT_EQ(options.identity.name, "Quorvel");
    EXPECT_EQ(options.identity.version, "0.1.0-beta.17");
    EXPECT_EQ(options.plugins.permissions().allowed.size(), 121u);
    EXPECT_EQ(options.plugin_settings, configuration().plugins);
    // Stops the test before an empty function could be called.
    ASSERT_TRUE(options.assets);
    auto root = options.assets("/");
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->mime_type, "text/html");
    EXPECT_TRUE(options.default_icon.has_value());
}

TEST(Url, ParsesAddressesAndRefusesOthers)
{
    auto url = Url::parse("https://example.test:8443/a/b");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "example.test");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a/b");
    // In turn: nothing at all, no "://" after the scheme, no host, a port without a host, a port
    // that is not a number, and a port above 65535.
    for (std::string_view text : { "", "localhost:3000", "http://", "http://:80", "http://host:port", "http://host:99999" })
        EXPECT_FALSE(Url::parse(text).has_value()) << text;
}
