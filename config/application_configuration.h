#pragma once

// The program's configuration, fixed when it is built: identity, windows,
// plugin settings, security settings, package information, window icon,
// permission lists and the embedded web assets.

#include "asset_table.h"
#include "semantic_version.h"

#include "platform/core/application.h"
#include "platform/core/assets.h"
#include "platform/core/builtin_plugins.h"
#include "platform/core/image.h"
#include "platform/core/permissions.h"
#include "platform/core/window.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::config {

enum class TitleBarStyle {
    standard,
    // Transparent and drawn over the page; the window buttons stay.
    overlay,
};

// The system material behind a window, with its corner radius in points.
struct WindowEffect {
    std::string material;
    double corner_radius { 0 };
};

// One window and every attribute set on it.
struct WindowDefinition {
    std::string label;
    std::string page;
    std::string title;
    platform::Size size;
    std::optional<platform::Size> min_size;
    bool create_at_start { true };
    bool visible { true };
    bool center { false };
    bool focus { true };
    bool focusable { true };
    bool resizable { true };
    bool decorations { true };
    TitleBarStyle title_bar { TitleBarStyle::standard };
    bool hidden_title { false };
    bool transparent { false };
    bool shadow { true };
    bool always_on_top { false };
    bool visible_on_all_workspaces { false };
    bool skip_taskbar { false };
    std::optional<WindowEffect> effect;
    // The shell takes files dropped on the window; off, the page gets the drop.
    bool shell_handles_drops { true };
    bool maximizable { true };
    bool minimizable { true };
    bool closable { true };
    bool fullscreen { false };
    bool maximized { false };
    bool always_on_bottom { false };
    bool content_protected { false };
    bool accept_first_mouse { false };
    bool incognito { false };
    bool zoom_hotkeys { false };
    bool scripts_disabled { false };
    bool link_previews { true };
};

struct Url {
    std::string scheme;
    std::string host;
    std::optional<std::uint16_t> port;
    std::string path;

    static std::expected<Url, std::string> parse(std::string_view);
};

struct BuildSettings {
    // The web export the asset table is made from, relative to the configuration.
    std::string frontend_dist;
    // Where development builds load the pages from; this build never does.
    Url dev_url;
};

struct BundleSettings {
    std::vector<std::string> icons;
};

struct AssetProtocol {
    bool enabled { false };
    std::vector<std::string> scope;
};

struct SecuritySettings {
    std::optional<std::string> content_security_policy;
    std::optional<std::string> dev_content_security_policy;
    std::vector<std::pair<std::string, std::string>> headers;
    bool freeze_prototype { false };
    AssetProtocol asset_protocol;
    std::vector<std::string> capabilities;
};

struct PackageInformation {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct ApplicationConfiguration {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowDefinition> windows;
    // The program has no status-bar icon.
    bool tray_icon { false };
    SecuritySettings security;
    bool private_window_api { true };
    bool global_bridge_object { false };
    bool gtk_application_id { false };
    BuildSettings build;
    BundleSettings bundle;
    // Each plugin's settings under its name.
    platform::Json plugins = platform::Json::object();
    PackageInformation package;
    platform::Image default_window_icon;
    platform::PermissionList permissions;
    AssetTable const* assets { nullptr };
};

// Builds the record from the program's constants. Fails only when one of the
// constant texts it parses (version, development address, window patterns)
// does not parse.
std::expected<ApplicationConfiguration, std::string> generated_context();

// The parts of a window definition that have a Linux form.
platform::WindowOptions window_options(WindowDefinition const&);

// What the shell's app plugin answers.
platform::AppIdentity app_identity(ApplicationConfiguration const&);

// The shell's asset server over the embedded table: every page and file the
// windows load. Nothing is read from the disk.
platform::AssetResolver asset_resolver();

// The 32 × 32 RGBA icon of every window.
platform::Image default_window_icon();

}
