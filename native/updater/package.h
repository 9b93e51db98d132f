#pragma once

// Update packages: a tar archive (plain or gzip-compressed) of the installed
// tree, as `make install` lays it down under its prefix:
//   bin/quorvel
//   share/applications/com.quorvel.app.desktop   (Exec names @BINDIR@/quorvel)
//   share/icons/hicolor/scalable/apps/com.quorvel.app.svg
// and their installation over such a tree.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::updater {

struct PackageFile {
    // Relative, "/"-separated, with no "." or ".." parts.
    std::string path;
    std::string contents;
    bool executable { false };
};

// The package's regular files. A package holding links, devices, absolute
// paths or ".." is refused whole, as is one without bin/quorvel.
std::expected<std::vector<PackageFile>, std::string> read_package(std::span<std::uint8_t const> bytes);

// Where the desktop entry names the program's folder; the installer puts the
// bin folder of the tree it updates in its place.
inline constexpr std::string_view bin_dir_placeholder = "@BINDIR@";

// Writes every file beside its place in `root` and renames them into place
// together. On any failure the files already replaced are put back and
// nothing of the package is left; the error says what happened.
std::expected<void, std::string> install_package(std::vector<PackageFile> const& files, std::filesystem::path const& root);

// The tree the running program belongs to: the folder above its bin folder.
// Fails for a program that is not installed that way (one run from its build folder).
std::expected<std::filesystem::path, std::string> installed_tree(std::filesystem::path const& program);

}
