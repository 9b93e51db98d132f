#pragma once

// "updater": check, download, install, download_and_install.
//
//   check {}  -> null, or {rid, currentVersion, version, date, body}
//   download {rid, onEvent?}            fetches and verifies the package
//   install {rid}                       installs a downloaded package
//   download_and_install {rid, onEvent?}
// onEvent names a private event that the calling window receives:
//   {event: "Started", data: {contentLength}} (null when not announced),
//   {event: "Progress", data: {chunkLength}}, {event: "Finished"}.
//
// Settings (the plugin's entry of the configuration): {endpoints: [url], pubkey}.
// With no endpoint or no key there is never an update. A package is installed
// only after its minisign signature verified against the key and its signed
// comment named the offered version for this platform; one update runs per
// process, started by the window "main" alone, and none after one was installed.

#include "platform/core/plugins.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvel::updater {

struct UpdaterOptions {
    // What the offered version must be strictly newer than.
    std::string current_version;
    // The running program's file: the tree it was installed in is what an update replaces.
    std::filesystem::path program;
    // Another tree to update in its place (tests).
    std::optional<std::filesystem::path> tree;
    // The manifest's key for this machine; current_platform() when empty.
    std::string platform;
    std::size_t manifest_limit { 1024 * 1024 };
    std::size_t package_limit { std::size_t(512) * 1024 * 1024 };
};

platform::Plugin updater_plugin(UpdaterOptions);

}
