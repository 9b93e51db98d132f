#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvel::config {

// One file of the web export: its path ("/index.html") and where its Brotli
// stream lies in the table's bytes.
struct AssetEntry {
    std::string_view path;
    std::uint32_t offset { 0 };
    std::uint32_t length { 0 };
};

struct Displacement {
    std::uint32_t d1 { 0 };
    std::uint32_t d2 { 0 };
};

// Where a path's hash sends it: bucket `g`, and the two words that the
// bucket's displacement pair turns into an entry number.
struct HashParts {
    std::uint32_t g { 0 };
    std::uint32_t f1 { 0 };
    std::uint32_t f2 { 0 };
};

// SipHash-1-3, 128-bit output, keyed with 0 and `key`, over the path's bytes.
HashParts hash_parts(std::uint64_t key, std::string_view path);
// The same for "/" followed by `path`, without building that text.
HashParts hash_parts_with_slash(std::uint64_t key, std::string_view path);

// The entry number a displacement pair gives, among `count` entries.
constexpr std::uint32_t slot(HashParts parts, Displacement d, std::size_t count)
{
    return std::uint32_t(d.d2 + parts.f1 * d.d1 + parts.f2) % std::uint32_t(count);
}

// The embedded web export: every file Brotli-compressed under its path, with
// a minimal perfect hash over the paths. Read-only; owns no memory.
struct AssetTable {
    std::uint64_t hash_key { 0 };
    std::span<Displacement const> displacements;
    std::span<AssetEntry const> entries;
    unsigned char const* bytes { nullptr };
    // "'sha256-<base64>'" of every script, for a content security policy.
    std::span<std::string_view const> script_hashes;

    // The compressed stream of an entry.
    std::span<unsigned char const> compressed(AssetEntry const& entry) const
    {
        return { bytes + entry.offset, entry.length };
    }

    // The entry stored under `path` ("/" is put in front when missing), if any.
    AssetEntry const* find(std::string_view path) const;

    // The decompressed content of the file under `path`, in a buffer the caller
    // owns; nullopt when there is no such file or its stream does not decompress.
    std::optional<std::vector<unsigned char>> get(std::string_view path) const;

    // Script hashes of one page: none are kept per page.
    std::span<std::string_view const> script_hashes_for(std::string_view) const { return {}; }
};

// Decompresses one Brotli stream through 4 KiB working buffers into a buffer
// that starts at the compressed length and grows as needed; nullopt when the
// stream is damaged, cut short or followed by anything.
std::optional<std::vector<unsigned char>> decompress(std::span<unsigned char const> stream);

// The table generated from the web export when the program was built.
AssetTable const& embedded_assets();

}
