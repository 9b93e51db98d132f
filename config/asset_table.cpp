/*
 * Finds an embedded web file by its path and decompresses it. find hashes the path to a single
 * candidate entry and confirms it by comparing texts; get passes that entry's stream to
 * decompress. The table builder places entries with the same hash_parts and slot, so the hashing
 * here and the layout of the table must change together.
 */
#include "asset_table.h"

#include "siphash.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace quorvel::config {

namespace {

HashParts split(SipHasher13::Hash128 hash)
{
    // The upper half of h1 picks the bucket; its lower half and the low 32 bits of h2 pick the
    // entry within it.
    return { std::uint32_t(hash.h1 >> 32), std::uint32_t(hash.h1), std::uint32_t(hash.h2) };
}

struct DecoderFree {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}

HashParts hash_parts(std::uint64_t key, std::string_view path)
{
    SipHasher13 hasher(0, key, true);
    hasher.write(path);
    return split(hasher.finish128());
}

HashParts hash_parts_with_slash(std::uint64_t key, std::string_view path)
{
    SipHasher13 hasher(0, key, true);
    // Relies on two writes hashing like one write of the joined text.
    hasher.write("/");
    hasher.write(path);
    return split(hasher.finish128());
}

AssetEntry const* AssetTable::find(std::string_view path) const
{
    // Both sizes are divisors below, so neither may be zero.
    if (entries.empty() || displacements.empty())
        return nullptr;
    bool slash = path.starts_with('/');
    auto parts = slash ? hash_parts(hash_key, path) : hash_parts_with_slash(hash_key, path);
    auto const& entry = entries[slot(parts, displacements[parts.g % displacements.size()], entries.size())];
    // An unknown path also lands on some entry, so the texts must be compared: "index.html" (10
    // characters) matches "/index.html" (11).
    bool same = slash ? entry.path == path
                      : entry.path.size() == path.size() + 1 && entry.path.front() == '/' && entry.path.substr(1) == path;
    return same ? &entry : nullptr;
}

std::optional<std::vector<unsigned char>> AssetTable::get(std::string_view path) const
{
    auto const* entry = find(path);
    if (!entry)
        return std::nullopt;
    return decompress(compressed(*entry));
}

std::optional<std::vector<unsigned char>> decompress(std::span<unsigned char const> stream)
{
    constexpr std::size_t chunk = 4096;
    std::unique_ptr<BrotliDecoderState, DecoderFree> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state)
        return std::nullopt;
    std::vector<unsigned char> content;
    content.reserve(stream.size());
    unsigned char output[chunk];
    std::size_t offset = 0;
    std::size_t available_in = 0;
    unsigned char const* next_in = stream.data();
    while (true) {
        // Refilled only once used up, as the decoder may stop with input left when the output is
        // full. A stream of 10000 bytes goes in as 4096, 4096 and 1808.
        if (available_in == 0 && offset < stream.size()) {
            next_in = stream.data() + offset;
            available_in = std::min(chunk, stream.size() - offset);
            offset += available_in;
        }
        std::size_t available_out = chunk;
        unsigned char* next_out = output;
        auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Appended before the result is examined, because the final call can deliver output too.
        content.insert(content.end(), output, next_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (available_in != 0 || offset < stream.size())
                return std::nullopt;
            return content;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            // The decoder wants more but the stream has ended: it was cut short, or empty.
            if (available_in == 0 && offset >= stream.size())
                return std::nullopt;
            break;
        case BROTLI_DECODER_RESULT_ERROR:
        default:
            return std::nullopt;
        }
    }
}

}
