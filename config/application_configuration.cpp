/*
 * Assembles the application's configuration record from constants, build settings and the embedded
 * assets, and turns parts of it into the types the platform shell takes. generated_context fills
 * the record step by step and returns the first error it meets, so a caller gets a complete record
 * or none. window_options and app_identity read from such a record, while asset_resolver needs
 * none and goes straight to the embedded table.
 */
#include "application_configuration.h"

#include "config/build_settings.h"
#include "permission_lists.h"

#include "platform/core/asset_server.h"

#include <charconv>

namespace quorvel::config {

namespace {

constexpr std::string_view product_name = "Quorvel";
// Has to parse as a semantic version, or generated_context fails.
constexpr std::string_view version_text = "0.1.0-beta.17";
constexpr std::string_view identifier = "com.quorvel.app";

std::vector<WindowDefinition> window_definitions()
{
    // Fields left out keep the defaults of WindowDefinition, so this window is also closable and
    // created at start. Designated initialisers must follow the order in which the struct declares
    // its members.
    WindowDefinition main {
        .label = "main",
        .page = "index.html",
        .title = "Quorvel",
        .size = { 1200, 800 },
        .min_size = platform::Size { 800, 600 },
        .visible = true,
        .center = true,
        .focus = true,
        .resizable = true,
        .decorations = true,
        .title_bar = TitleBarStyle::overlay,
        .hidden_title = true,
        .transparent = false,
        .shadow = true,
        .shell_handles_drops = false,
    };
    // Hidden, yet still created at start, since only visible is turned off and create_at_start
    // keeps its default of true.
    WindowDefinition quick_add {
        .label = "quick-add",
        .page = "/calendar",
        .title = "Quick Add Task",
        .size = { 800, 600 },
        .visible = false,
        .center = true,
        .focus = true,
        .resizable = false,
        .decorations = false,
        .transparent = true,
        .shadow = false,
        .always_on_top = true,
        .visible_on_all_workspaces = true,
        .skip_taskbar = true,
    };
    // The corner radius is half the height (36 / 2 = 18), which makes both ends full half circles;
    // change the two together.
    WindowDefinition focus_bar {
        .label = "focus-bar",
        .page = "/focus-bar",
        .title = "Focus",
        .size = { 200, 36 },
        .visible = false,
        .center = false,
        .focus = false,
        .resizable = false,
        .decorations = false,
        .transparent = true,
        .shadow = false,
        .always_on_top = true,
        .visible_on_all_workspaces = true,
        .skip_taskbar = true,
        .effect = WindowEffect { .material = "popover", .corner_radius = 18 },
    };
    return { main, quick_add, focus_bar };
}

platform::Json plugin_settings()
{
    platform::Json plugins = platform::Json::object();
    // The nested braces become {"desktop": {"schemes": ["quorvel"]}, "mobile": []}: a list whose
    // items are all pairs starting with a string turns into an object, any other list into an
    // array.
    plugins["deep-link"] = { { "desktop", { { "schemes", { "quorvel" } } } }, { "mobile", platform::Json::array() } };
    plugins["shell"] = { { "open", true } };
    // Without a configured server there is nothing to ask, and without a key
    // no package would ever be installed.
    platform::Json endpoints = platform::Json::array();
    // The path is appended to the setting as it stands, so a "/" at the end of the setting would
    // be doubled.
    if (!build_settings::update_server.empty())
        endpoints.push_back(std::string(build_settings::update_server) + "/releases/latest.json");
    plugins["updater"] = { { "endpoints", endpoints }, { "pubkey", std::string(build_settings::update_public_key) } };
    return plugins;
}

}

std::expected<Url, std::string> Url::parse(std::string_view text)
{
    auto invalid = [&] { return std::unexpected("\"" + std::string(text) + "\" is not an address"); };
    auto separator = text.find("://");
    if (separator == std::string_view::npos || separator == 0)
        return invalid();
    Url url { .scheme = std::string(text.substr(0, separator)) };
    auto rest = text.substr(separator + 3);
    auto slash = rest.find('/');
    // Without a slash the count is npos, and substr then takes the whole rest.
    auto authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        auto port_text = authority.substr(colon + 1);
        std::uint16_t port = 0;
        auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        // from_chars reports a port above 65535 as out of range and stops at the first character
        // that is not a digit, so "80a" fails on the end check.
        if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size())
            return invalid();
        url.port = port;
        authority = authority.substr(0, colon);
    }
    // Checked after the port is cut off, so that ":3000" is refused as well.
    if (authority.empty())
        return invalid();
    url.host = std::string(authority);
    return url;
}

std::expected<ApplicationConfiguration, std::string> generated_context()
{
    ApplicationConfiguration config;
    config.windows = window_definitions();

    auto dev_url = Url::parse("http://localhost:3000");
    if (!dev_url)
        return std::unexpected(dev_url.error());
    config.build = { .frontend_dist = "../out", .dev_url = *dev_url };
    config.bundle.icons = { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico" };
    config.plugins = plugin_settings();

    // The defaults mean no content security policy, no extra headers and the asset protocol turned
    // off.
    config.security = {};
    config.private_window_api = true;
    config.global_bridge_object = false;
    config.gtk_application_id = false;
    config.tray_icon = false;
    config.product_name = product_name;
    config.version = version_text;
    config.identifier = identifier;

    // Only a pointer is kept. The generated table is a function-local static, so it stays valid
    // for copies of the record too.
    config.assets = &embedded_assets();

    // Parsed from the same constant as config.version, which keeps the text and the structured
    // version in step.
    auto version = SemanticVersion::parse(version_text);
    if (!version)
        return std::unexpected(version.error());
    config.package = {
        .name = "Quorvel",
        .version = *version,
        .authors = "you",
        .description = "A minimal, clean life planner",
        .package_name = "quorvel",
    };

    auto permissions = permission_list();
    if (!permissions)
        return std::unexpected(permissions.error());
    config.permissions = std::move(*permissions);

    config.default_window_icon = default_window_icon();
    return config;
}

// Title bar style, hidden title, shadow, effect and drop handling are among the fields not carried
// over, so changing them in a definition does not alter the result.
platform::WindowOptions window_options(WindowDefinition const& definition)
{
    return {
        .label = definition.label,
        .url = definition.page,
        .title = definition.title,
        .size = definition.size,
        .min_size = definition.min_size,
        .center = definition.center,
        .resizable = definition.resizable,
        .decorations = definition.decorations,
        .visible = definition.visible,
        .always_on_top = definition.always_on_top,
        .visible_on_all_workspaces = definition.visible_on_all_workspaces,
        .skip_taskbar = definition.skip_taskbar,
        .transparent = definition.transparent,
        .focus = definition.focus,
        .focusable = definition.focusable,
    };
}

// The name comes from the package information, not from product_name, and the version is written
// back from its parsed form.
platform::AppIdentity app_identity(ApplicationConfiguration const& config)
{
    return { .name = config.package.name, .version = config.package.version.to_string(), .identifier = config.identifier };
}

platform::AssetResolver asset_resolver()
{
    // Each request decompresses the file anew into its own buffer; an unknown path gives nullopt.
    return platform::asset_server([](std::string_view path) { return embedded_assets().get(path); });
}

}
