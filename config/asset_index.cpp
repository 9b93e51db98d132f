#include "asset_index.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <set>
#include <thread>

namespace quorvel::config {

namespace {

// The candidates for the hash key: a fixed SplitMix64 sequence.
std::uint64_t candidate_key(std::uint64_t attempt)
{
    std::uint64_t z = 0x5175'6f72'7665'6c00ULL + attempt * 0x9E37'79B9'7F4A'7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBULL;
    return z ^ (z >> 31);
}

std::optional<PerfectHash> try_key(std::uint64_t key, std::span<std::string const> keys)
{
    auto count = keys.size();
    auto bucket_count = (count + 4) / 5;
    std::vector<HashParts> hashes;
    hashes.reserve(count);
    for (auto const& path : keys)
        hashes.push_back(hash_parts(key, path));

    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < count; ++i)
        buckets[hashes[i].g % bucket_count].push_back(i);
    std::vector<std::size_t> by_size(bucket_count);
    std::iota(by_size.begin(), by_size.end(), 0);
    std::stable_sort(by_size.begin(), by_size.end(), [&](auto a, auto b) { return buckets[a].size() > buckets[b].size(); });

    PerfectHash result { .key = key, .displacements = std::vector<Displacement>(bucket_count), .order = std::vector<std::size_t>(count) };
    std::vector<bool> taken(count, false);
    std::vector<std::uint32_t> slots;
    for (auto b : by_size) {
        auto const& members = buckets[b];
        if (members.empty())
            continue;
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < count && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < count && !placed; ++d2) {
                slots.clear();
                bool free = true;
                for (auto member : members) {
                    auto s = slot(hashes[member], { d1, d2 }, count);
                    if (taken[s] || std::ranges::find(slots, s) != slots.end()) {
                        free = false;
                        break;
                    }
                    slots.push_back(s);
                }
                if (!free)
                    continue;
                for (std::size_t k = 0; k < members.size(); ++k) {
                    taken[slots[k]] = true;
                    result.order[slots[k]] = members[k];
                }
                result.displacements[b] = { d1, d2 };
                placed = true;
            }
        }
        if (!placed)
            return std::nullopt;
    }
    return result;
}

std::string cpp_string(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += char(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

BrotliEncoderMode mode_for(std::string_view path)
{
    if (path.ends_with(".woff2") || path.ends_with(".woff") || path.ends_with(".ttf") || path.ends_with(".otf"))
        return BROTLI_MODE_FONT;
    for (std::string_view text : { ".html", ".txt", ".js", ".mjs", ".css", ".json", ".svg", ".map" }) {
        if (path.ends_with(text))
            return BROTLI_MODE_TEXT;
    }
    return BROTLI_MODE_GENERIC;
}

}

std::expected<PerfectHash, std::string> build_perfect_hash(std::span<std::string const> keys)
{
    if (keys.empty())
        return std::unexpected(std::string("There are no paths to index"));
    std::set<std::string_view> distinct(keys.begin(), keys.end());
    if (distinct.size() != keys.size())
        return std::unexpected(std::string("The same path is given twice"));
    for (std::uint64_t attempt = 0; attempt < 10000; ++attempt) {
        if (auto hash = try_key(candidate_key(attempt), keys))
            return *hash;
    }
    return std::unexpected(std::string("No hash key places every path"));
}

std::vector<unsigned char> compress(std::span<unsigned char const> content, std::string_view path)
{
    std::size_t size = BrotliEncoderMaxCompressedSize(content.size());
    if (size == 0)
        size = content.size() + 1024;
    std::vector<unsigned char> out(size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode_for(path), content.size(), content.data(), &size, out.data()))
        return {};
    out.resize(size);
    return out;
}

bool is_script(std::string_view path)
{
    return path.ends_with(".js") || path.ends_with(".mjs");
}

std::string script_hash(std::span<unsigned char const> content)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, content.data(), content.size());
    char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64) + "'";
}

std::expected<BuiltTable, std::string> build_table(std::vector<SourceFile> files, unsigned threads)
{
    std::ranges::sort(files, {}, &SourceFile::path);
    std::vector<std::string> keys;
    for (auto const& file : files) {
        if (!file.path.starts_with('/'))
            return std::unexpected("The path \"" + file.path + "\" does not begin with \"/\"");
        keys.push_back(file.path);
    }
    auto index = build_perfect_hash(keys);
    if (!index)
        return std::unexpected(index.error());

    std::vector<std::vector<unsigned char>> streams(files.size());
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> failed { false };
    auto work = [&] {
        for (auto i = next++; i < files.size(); i = next++) {
            streams[i] = compress(files[i].content, files[i].path);
            if (streams[i].empty())
                failed = true;
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned t = 1; t < std::max(1u, threads); ++t)
        workers.emplace_back(work);
    work();
    workers.clear();
    if (failed)
        return std::unexpected(std::string("Brotli could not compress a file"));

    BuiltTable table;
    table.hash_key = index->key;
    table.displacements = index->displacements;
    table.paths.reserve(files.size());
    for (auto source : index->order)
        table.paths.push_back(files[source].path);
    for (std::size_t n = 0; n < index->order.size(); ++n) {
        auto const& stream = streams[index->order[n]];
        if (table.bytes.size() + stream.size() > 0xffff'ffffULL)
            return std::unexpected(std::string("The web export is too large for the table"));
        table.entries.push_back({ table.paths[n], std::uint32_t(table.bytes.size()), std::uint32_t(stream.size()) });
        table.bytes.insert(table.bytes.end(), stream.begin(), stream.end());
    }
    for (auto const& file : files) {
        if (is_script(file.path))
            table.script_hash_texts.push_back(script_hash(file.content));
    }
    for (auto const& text : table.script_hash_texts)
        table.script_hashes.push_back(text);
    return table;
}

std::expected<std::vector<SourceFile>, std::string> read_export(std::filesystem::path const& folder)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / "index.html", error))
        return std::unexpected("The web export at " + folder.string() + " has no index.html: build it first (make web)");
    std::vector<SourceFile> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error); !error && it != std::filesystem::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        std::ifstream stream(it->path(), std::ios::binary);
        if (!stream)
            return std::unexpected("Cannot read " + it->path().string());
        SourceFile file;
        file.path = "/" + it->path().lexically_relative(folder).generic_string();
        file.content.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        files.push_back(std::move(file));
    }
    if (error)
        return std::unexpected("Cannot list " + folder.string() + ": " + error.message());
    return files;
}

std::string render_source(BuiltTable const& table, std::string const& blob_path)
{
    std::string out;
    out += "// Generated from the web export when the program is built; do not edit.\n";
    out += "#include \"config/asset_table.h\"\n\n#include <array>\n\n";
    out += "// The compressed streams, one after the other, in entry order.\n";
    out += "__asm__(\".section .rodata.quorvel_assets,\\\"a\\\",@progbits\\n\"\n";
    out += "        \".balign 16\\n\"\n";
    out += "        \".global quorvel_embedded_asset_bytes\\n\"\n";
    out += "        \".type quorvel_embedded_asset_bytes, @object\\n\"\n";
    out += "        \"quorvel_embedded_asset_bytes:\\n\"\n";
    out += "        \".incbin \\\"" + blob_path + "\\\"\\n\"\n";
    out += "        \".byte 0\\n\"\n";
    out += "        \".size quorvel_embedded_asset_bytes, .-quorvel_embedded_asset_bytes\\n\"\n";
    out += "        \".previous\\n\");\n\n";
    out += "extern \"C\" unsigned char const quorvel_embedded_asset_bytes[];\n\n";
    out += "namespace quorvel::config {\n\nnamespace {\n\n";

    char number[64];
    out += "constexpr std::array<Displacement, " + std::to_string(table.displacements.size()) + "> displacements { {\n";
    for (auto const& d : table.displacements) {
        std::snprintf(number, sizeof number, "    { %uU, %uU },\n", d.d1, d.d2);
        out += number;
    }
    out += "} };\n\n";
    out += "constexpr std::array<AssetEntry, " + std::to_string(table.entries.size()) + "> entries { {\n";
    for (auto const& entry : table.entries) {
        std::snprintf(number, sizeof number, ", %uU, %uU },\n", entry.offset, entry.length);
        out += "    { " + cpp_string(entry.path) + number;
    }
    out += "} };\n\n";
    out += "constexpr std::array<std::string_view, " + std::to_string(table.script_hashes.size()) + "> script_hashes { {\n";
    for (auto const& hash : table.script_hashes)
        out += "    " + cpp_string(hash) + ",\n";
    out += "} };\n\n}\n\n";
    std::snprintf(number, sizeof number, "0x%016llxULL", static_cast<unsigned long long>(table.hash_key));
    out += "AssetTable const& embedded_assets()\n{\n";
    out += "    static AssetTable const table {\n";
    out += "        .hash_key = " + std::string(number) + ",\n";
    out += "        .displacements = displacements,\n";
    out += "        .entries = entries,\n";
    out += "        .bytes = quorvel_embedded_asset_bytes,\n";
    out += "        .script_hashes = script_hashes,\n";
    out += "    };\n    return table;\n}\n\n}\n";
    return out;
}

}
