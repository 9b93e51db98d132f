// The asset table: its index, its streams, and the table built into the
// program from the web export.
#include "config/application_configuration.h"
#include "config/asset_index.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace quorvel::config;

namespace {

std::vector<unsigned char> bytes_of(std::string_view text)
{
    // The braces pick the iterator-range constructor, because an iterator does not convert to a
    // byte and so cannot be taken as a list element.
    return { text.begin(), text.end() };
}

std::string text_of(std::vector<unsigned char> const& bytes)
{
    return { bytes.begin(), bytes.end() };
}

// Paths shaped like an export's: route folders, hashed chunk names, brackets.
std::vector<SourceFile> sample_files(std::size_t count)
{
    std::vector<SourceFile> files;
    for (std::size_t i = 0; i < count; ++i) {
        // The index is part of every path, so no two are equal, and the content is built from the
        // path, so a lookup that lands on the wrong entry shows up as wrong bytes. For i = 4 the
        // remainder is 1 and the file is page-31676.js, from 4 × 7919.
        std::string path = i % 3 == 0 ? "/route-" + std::to_string(i) + "/index.html"
            : i % 3 == 1                ? "/_next/static/chunks/app/(dashboard)/page-" + std::to_string(i * 7919) + ".js"
                                        : "/images/step" + std::to_string(i) + ".svg";
        files.push_back({ path, bytes_of("content of " + path) });
    }
    return files;
}

// Gives the form in which a Content-Security-Policy names a script: the base64 of the raw digest,
// not of its hex text, with the single quotes as part of the string.
std::string sha256_script_hash(std::vector<unsigned char> const& content)
{
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, content.data(), gssize(content.size()));
    guint8 digest[32];
    // Goes in as the size of the buffer and comes back as the number of bytes written, which is 32
    // for SHA-256.
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    // The string takes its own copy of the text, so GLib's buffer can be freed straight after.
    std::string hash = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return hash;
}

}

TEST(AssetIndex, EveryPathFindsItsOwnEntryWhateverTheNumberOfFiles)
{
    for (std::size_t count : { 1, 2, 5, 6, 31, 153, 400 }) {
        auto table = build_table(sample_files(count));
        ASSERT_TRUE(table.has_value()) << table.error();
        auto view = table->view();
        EXPECT_EQ(view.entries.size(), count);
        // The division rounds up: 5 files need 1 pair, 6 need 2, 153 need 31.
        EXPECT_EQ(view.displacements.size(), (count + 4) / 5) << "one displacement pair per five paths";
        // The samples depend only on the count, so a second call gives the same files that went
        // into the table.
        for (auto const& file : sample_files(count)) {
            auto const* entry = view.find(file.path);
            ASSERT_NE(entry, nullptr) << file.path;
            EXPECT_EQ(entry->path, file.path);
            EXPECT_EQ(view.get(file.path), file.content) << file.path;
            EXPECT_EQ(view.get(file.path.substr(1)), file.content) << "without its leading slash: " << file.path;
        }
    }
}

TEST(AssetIndex, LookupIsExactlyOneProbeOfTheDisplacementFormula)
{
    auto table = build_table(sample_files(153));
    ASSERT_TRUE(table.has_value());
    auto view = table->view();
    for (auto const& entry : view.entries) {
        auto parts = hash_parts(view.hash_key, entry.path);
        auto d = view.displacements[parts.g % view.displacements.size()];
        // The sum is formed in 64 bits and then cut to 32 before the last remainder; leaving out
        // the cut would pick other slots. With 32-bit parts the sum is at most 2^64 - 1, so it
        // cannot overflow first.
        auto number = (std::uint64_t(d.d2) + std::uint64_t(parts.f1) * d.d1 + parts.f2) % (std::uint64_t(1) << 32) % view.entries.size();
        EXPECT_EQ(view.entries[number].path, entry.path);
    }
}

TEST(AssetIndex, PathsNotInTheTableAreNotFound)
{
    auto table = build_table(sample_files(40));
    ASSERT_TRUE(table.has_value());
    auto view = table->view();
    // The formula gives a slot for absent paths too, so a miss is only seen by comparing the
    // stored path. The near misses here differ by a cut ending, letter case, an extra slash or an
    // index beyond the 40 samples.
    for (std::string_view path : { "/", "", "/route-0", "/route-0/index.htm", "/ROUTE-0/index.html", "/route-0/index.html/",
             "//route-0/index.html", "/route-999/index.html" })
        EXPECT_EQ(view.get(path), std::nullopt) << "\"" << path << "\"";
}

TEST(AssetIndex, TheSameFilesAlwaysGiveTheSameTable)
{
    // The second argument is the number of threads, so the result must not depend on which thread
    // finishes its file first.
    auto a = build_table(sample_files(60), 3);
    auto b = build_table(sample_files(60), 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->hash_key, b->hash_key);
    EXPECT_EQ(a->paths, b->paths);
    EXPECT_EQ(a->bytes, b->bytes);
}

TEST(AssetIndex, RefusesDuplicateOrRelativePaths)
{
    // Equal paths have equal hashes and would share a slot under every displacement, so no table
    // can hold both.
    EXPECT_FALSE(build_table({ { "/a.js", bytes_of("1") }, { "/a.js", bytes_of("2") } }).has_value());
    EXPECT_FALSE(build_table({ { "a.js", bytes_of("1") } }).has_value());
    EXPECT_FALSE(build_table({}).has_value());
}

TEST(AssetStreams, ADamagedStreamIsNotFound)
{
    std::string big(20000, 'x');
    // Stays within a to z and repeats every 338 characters (13 × 26), so the text compresses well
    // while still varying.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + (i * 7 + i / 13) % 26);
    auto stream = compress(bytes_of(big), "/big.txt");
    ASSERT_EQ(decompress(stream), bytes_of(big));

    struct Case {
        char const* what;
        std::vector<unsigned char> stream;
    };
    auto cut = stream;
    cut.resize(cut.size() / 2);
    auto trailing = stream;
    trailing.push_back(0);
    auto flipped = stream;
    // The byte count is kept and only bits inside the stream change, so this case cannot be caught
    // by length alone.
    flipped[flipped.size() / 2] ^= 0x5a;
    flipped[flipped.size() / 3] ^= 0xa5;
    for (auto const& [what, damaged] : std::initializer_list<Case> {
             { "cut in half", cut },
             { "followed by a stray byte", trailing },
             { "with flipped bits", flipped },
             { "empty", {} },
             { "not Brotli at all", bytes_of("<!doctype html>") },
         }) {
        auto result = decompress(damaged);
        // This weaker check holds for all five cases. Brotli has no checksum, so flipped bits may
        // still decode, but then to other bytes; the remaining cases must fail outright.
        EXPECT_TRUE(!result || *result != bytes_of(big)) << what;
        if (std::string_view(what) != "with flipped bits") {
            EXPECT_EQ(result, std::nullopt) << what;
        }
    }

    // Through the table: the entry exists, its stream is broken, so "not found".
    auto table = build_table({ { "/index.html", bytes_of("<!doctype html><p>root") }, { "/big.txt", bytes_of(big) } });
    ASSERT_TRUE(table.has_value());
    auto const* entry = table->view().find("/big.txt");
    ASSERT_NE(entry, nullptr);
    // Offsets count from the start of the one byte block that all entries share, so the damage has
    // to stay between this entry's offset and its offset plus length.
    table->bytes[entry->offset + entry->length / 2] ^= 0xff;
    table->bytes[entry->offset + 1] ^= 0xff;
    auto damaged = table->view().get("/big.txt");
    EXPECT_TRUE(!damaged || *damaged != bytes_of(big));
    EXPECT_EQ(text_of(*table->view().get("/index.html")), "<!doctype html><p>root") << "other entries are untouched";
}

TEST(AssetStreams, LargeAndIncompressibleFilesSurviveTheRoundTrip)
{
    std::vector<unsigned char> noise(300'000);
    std::uint32_t state = 12345;
    for (auto& byte : noise) {
        // A linear congruential generator that relies on unsigned wraparound. The byte is taken
        // from the top because the low bits of such a generator repeat after short periods, and
        // the fixed seed gives the same noise on each run.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    auto stream = compress(noise, "/logo.png");
    EXPECT_EQ(decompress(stream), noise);
    // An empty file is not a failure: its stream must decode to an empty vector, whereas a stream
    // of no bytes at all is refused in the test above.
    EXPECT_EQ(decompress(compress({}, "/empty.txt")), std::vector<unsigned char>());
}

// ---- the table built into the program --------------------------------------

TEST(EmbeddedAssets, HoldsEveryFileOfTheExportAndEachDecompressesToIt)
{
    // Reads the export folder from disk at run time, so it has to be there, in the state from
    // which the table was generated.
    auto files = read_export(QUORVEL_WEB_EXPORT);
    ASSERT_TRUE(files.has_value()) << files.error();
    auto const& table = embedded_assets();
    std::set<std::string_view> stored;
    for (auto const& entry : table.entries)
        stored.insert(entry.path);
    // Equal sizes together with the containment check below make the two sets of paths the same,
    // so an entry left over from an older export fails here.
    EXPECT_EQ(stored.size(), files->size()) << "the table is older or newer than the export";
    for (auto const& file : *files) {
        EXPECT_TRUE(stored.contains(file.path)) << file.path << " is not in the table";
        auto content = table.get(file.path);
        ASSERT_TRUE(content.has_value()) << file.path;
        EXPECT_TRUE(*content == file.content) << file.path << " decompresses to something else";
    }
    EXPECT_NE(table.find("/index.html"), nullptr);
}

TEST(EmbeddedAssets, EveryScriptHashIsTheSha256OfOneStoredScript)
{
    auto const& table = embedded_assets();
    // A multiset, because two scripts with the same content have the same hash and the table must
    // then list it twice.
    std::multiset<std::string> expected;
    for (auto const& entry : table.entries) {
        if (!is_script(entry.path))
            continue;
        auto content = table.get(entry.path);
        ASSERT_TRUE(content.has_value()) << entry.path;
        expected.insert(sha256_script_hash(*content));
    }
    std::multiset<std::string> listed;
    for (auto hash : table.script_hashes) {
        // 8 characters for the opening quote and "sha256-", 44 for the base64 of 32 bytes, and 1
        // for the closing quote.
        EXPECT_EQ(hash.size(), 53u) << hash;
        listed.insert(std::string(hash));
    }
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(listed.empty()) << "the export has scripts";
    EXPECT_TRUE(table.script_hashes_for("/index.html").empty());
}

TEST(EmbeddedAssets, TheAssetServerServesTheRootPageFromTheTable)
{
    auto serve = asset_resolver();
    auto root = serve("/");
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->mime_type, "text/html");
    EXPECT_EQ(root->bytes, *embedded_assets().get("/index.html"));
    // The table knows only the plain path, so the query has to be dropped before the lookup. If it
    // were kept, the fallback would answer with the root page and the MIME type would be wrong.
    auto payload = serve("/index.txt?_rsc=abc");
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->mime_type, "text/plain");
    EXPECT_EQ(payload->bytes, *embedded_assets().get("/index.txt"));
    auto missing = serve("/no-such-route");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->bytes, root->bytes) << "a route that is not there gets the root page";
}
