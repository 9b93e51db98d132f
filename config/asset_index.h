#pragma once

// Building the asset table: what the build-time generator runs over the web
// export, and what the tests run over small sets of files of their own.

#include "asset_table.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quorvel::config {

struct SourceFile {
    std::string path;
    std::vector<unsigned char> content;
};

struct PerfectHash {
    std::uint64_t key { 0 };
    std::vector<Displacement> displacements;
    // order[n] is the index, among the keys given, of the key at entry n.
    std::vector<std::size_t> order;
};

// One displacement pair per five keys; the hash key is the first of a fixed
// sequence of candidates under which every bucket finds free entries, so the
// same paths always give the same index.
std::expected<PerfectHash, std::string> build_perfect_hash(std::span<std::string const> keys);

// Brotli at its best quality, in the mode that suits the file.
std::vector<unsigned char> compress(std::span<unsigned char const> content, std::string_view path);

bool is_script(std::string_view path);
// "'sha256-" + Base64 of the SHA-256 digest + "'".
std::string script_hash(std::span<unsigned char const> content);

// A table held in memory. Not copyable: the entries point into its own paths.
class BuiltTable {
public:
    BuiltTable() = default;
    BuiltTable(BuiltTable&&) = default;
    BuiltTable& operator=(BuiltTable&&) = default;
    BuiltTable(BuiltTable const&) = delete;
    BuiltTable& operator=(BuiltTable const&) = delete;

    std::uint64_t hash_key { 0 };
    std::vector<Displacement> displacements;
    std::vector<std::string> paths;
    std::vector<AssetEntry> entries;
    std::vector<unsigned char> bytes;
    std::vector<std::string> script_hash_texts;
    std::vector<std::string_view> script_hashes;

    AssetTable view() const
    {
        return { .hash_key = hash_key, .displacements = displacements, .entries = entries, .bytes = bytes.data(), .script_hashes = script_hashes };
    }
};

// Compresses every file (on up to `threads` threads) and indexes the paths.
// Paths must begin with "/" and be distinct.
std::expected<BuiltTable, std::string> build_table(std::vector<SourceFile> files, unsigned threads = 1);

// Every regular file under the folder, as "/" + its path inside it.
std::expected<std::vector<SourceFile>, std::string> read_export(std::filesystem::path const& folder);

// The C++ source of the table; its bytes are taken from `blob_path` at compile time.
std::string render_source(BuiltTable const&, std::string const& blob_path);

}
