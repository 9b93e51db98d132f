// What the embedded asset table costs, measured in one run over the table
// built into this binary:
//   - lookup plus decompression of every asset, against libbrotli's one-shot
//     decompression of the same streams into buffers of the right size;
//   - the lookup alone, in nanoseconds per path;
//   - compressed and decompressed totals per kind of file, beside those of
//     the reference export (153 files).
#include "config/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace quorvel::config;

namespace {

// The reference rows below are filled by position, so the order of these members matters.
struct Totals {
    std::size_t files { 0 };
    std::size_t compressed { 0 };
    std::size_t decompressed { 0 };
};

// The text from the last dot on, if that dot lies in the file name: "/a.b/c" gives "(none)" and
// "/x.min.js" gives ".js".
std::string kind_of(std::string_view path)
{
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "(none)";
    return std::string(path.substr(dot));
}

// The CPU time the work took on this thread: on a busy machine the wall
// clock also counts the time the thread waited for a core.
double cpu_now()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the work once on the calling thread; time spent on other threads would not be counted.
template<typename Work>
double seconds(Work&& work)
{
    auto start = cpu_now();
    work();
    return cpu_now() - start;
}

// Keeps the optimiser from dropping work whose result is unused.
volatile std::size_t sink = 0;

}

// Decompresses every asset once to collect sizes and totals, then times the rounds, then prints.
// The timed loops dereference the result of get without a check and rely on this first pass having
// returned 1 for a stream that fails.
int main()
{
    auto const& table = embedded_assets();
    std::vector<std::string_view> paths;
    std::vector<std::size_t> sizes;
    std::map<std::string, Totals> kinds;
    Totals all;
    for (auto const& entry : table.entries) {
        auto content = table.get(entry.path);
        if (!content) {
            std::fprintf(stderr, "bench: %.*s does not decompress\n", int(entry.path.size()), entry.path.data());
            return 1;
        }
        // paths and sizes run parallel to table.entries; plain_round uses one index for all of
        // them.
        paths.push_back(entry.path);
        sizes.push_back(content->size());
        auto& kind = kinds[kind_of(entry.path)];
        // Each file counts towards its own kind and the grand total.
        for (auto* totals : { &kind, &all }) {
            totals->files += 1;
            totals->compressed += entry.length;
            totals->decompressed += content->size();
        }
    }

    // Enough rounds for about 0.3 s of decompression in each trial.
    double one_round = seconds([&] {
        for (auto path : paths)
            sink = sink + table.get(path)->size();
    });
    // A round of 8 ms gives 0.3 / 0.008 = 37 rounds, one of 1 ms is held to 200 and one of 0.2 s
    // is raised to 3. The floor of 1e-6 avoids a division by zero and keeps the quotient within an
    // int.
    int rounds = std::clamp(int(0.3 / std::max(one_round, 1e-6)), 3, 200);

    // Five interleaved trials of each, the best of each kept: a busy machine
    // slows single trials down, seldom all five.
    auto table_round = [&] {
        for (int r = 0; r < rounds; ++r) {
            for (auto path : paths)
                sink = sink + table.get(path)->size();
        }
    };
    auto plain_round = [&] {
        for (int r = 0; r < rounds; ++r) {
            for (std::size_t i = 0; i < paths.size(); ++i) {
                auto stream = table.compressed(table.entries[i]);
                // Allocated inside the timed loop, because get also makes a new buffer for each
                // file; only the growing of that buffer is spared here.
                std::vector<unsigned char> out(sizes[i]);
                // Passed in as the room available and returned as the number of bytes written.
                std::size_t size = out.size();
                if (BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.data()) != BROTLI_DECODER_RESULT_SUCCESS)
                    std::abort();
                sink = sink + size;
            }
        }
    };
    constexpr int lookups_per_path = 20000;
    auto lookup_round = [&] {
        for (int r = 0; r < lookups_per_path; ++r) {
            for (auto path : paths)
                sink = sink + (table.find(path) != nullptr);
        }
    };
    // Far above any real measurement, so the first trial replaces these values.
    double table_time = 1e30, plain_time = 1e30, lookup_time = 1e30;
    for (int trial = 0; trial < 5; ++trial) {
        table_time = std::min(table_time, seconds(table_round));
        plain_time = std::min(plain_time, seconds(plain_round));
        lookup_time = std::min(lookup_time, seconds(lookup_round));
    }

    std::printf("Embedded asset table: %zu files, %zu bytes compressed, %zu decompressed\n\n", all.files, all.compressed,
        all.decompressed);
    // A trial covers all its rounds, hence the division to get the time of one.
    std::printf("lookup + decompression, all assets, %d rounds (best of 5): %.1f ms per round\n", rounds, 1000 * table_time / rounds);
    std::printf("libbrotli one-shot decompression, same streams: %.1f ms per round\n", 1000 * plain_time / rounds);
    // Both times cover the same number of rounds, so they divide directly; above 1 the table is
    // the slower one.
    std::printf("ratio (table / plain libbrotli): %.2f\n", table_time / plain_time);
    // Seconds become nanoseconds over all lookups: 0.153 s for 153 paths x 20000 would be 50 ns.
    std::printf("lookup alone: %.1f ns per path (%zu paths x %d)\n\n", 1e9 * lookup_time / (double(lookups_per_path) * paths.size()),
        paths.size(), lookups_per_path);

    struct Reference {
        char const* kind;
        Totals totals;
    };
    // Files, compressed bytes and decompressed bytes per kind. The file counts must add up to the
    // 153 named at the top.
    static constexpr Reference reference[] = {
        { ".js", { 87, 872'783, 2'974'758 } },
        { ".png", { 2, 2'615'740, 2'638'884 } },
        { ".html", { 23, 62'123, 264'908 } },
        { ".woff2", { 7, 218'902, 218'888 } },
        { ".txt", { 21, 34'524, 131'765 } },
        { ".css", { 2, 13'056, 73'952 } },
        { ".svg", { 10, 9'019, 42'512 } },
        { ".ico", { 1, 1'100, 1'096 } },
    };
    std::printf("%-8s %-54s   %s\n", "", "this build", "reference export");
    std::printf("%-8s %5s %15s %21s %10s   %5s %15s %21s %10s\n", "kind", "files", "compressed", "decompressed", "ratio", "files",
        "compressed", "decompressed", "ratio");
    // Smaller is better: the reference ".js" row gives 872783 / 2974758 = 0.293. Already compact
    // files can exceed 1, as ".ico" does with 1100 / 1096 = 1.004. A kind with no content gives 0
    // instead of dividing by zero.
    auto ratio = [](Totals const& t) { return t.decompressed ? double(t.compressed) / double(t.decompressed) : 0.0; };
    std::map<std::string, Reference const*> by_kind;
    for (auto const& row : reference)
        by_kind[row.kind] = &row;
    // Reference kinds come first in their own order, then the kinds only this build has, sorted by
    // the map.
    std::vector<std::string> order;
    for (auto const& row : reference)
        order.push_back(row.kind);
    for (auto const& [kind, _] : kinds) {
        if (!by_kind.contains(kind))
            order.push_back(kind);
    }
    Totals reference_all;
    for (auto const& row : reference) {
        reference_all.files += row.totals.files;
        reference_all.compressed += row.totals.compressed;
        reference_all.decompressed += row.totals.decompressed;
    }
    // A side that is null prints dashes in the same column widths. Each side is 5 + 15 + 21 + 10
    // characters plus three spaces, 54 in all, which matches the "%-54s" of the heading.
    auto line = [&](std::string const& kind, Totals const* mine, Totals const* theirs) {
        char left[96] = "", right[96] = "";
        if (mine)
            std::snprintf(left, sizeof left, "%5zu %15zu %21zu %10.3f", mine->files, mine->compressed, mine->decompressed, ratio(*mine));
        else
            std::snprintf(left, sizeof left, "%5s %15s %21s %10s", "-", "-", "-", "-");
        if (theirs)
            std::snprintf(right, sizeof right, "%5zu %15zu %21zu %10.3f", theirs->files, theirs->compressed, theirs->decompressed,
                ratio(*theirs));
        else
            std::snprintf(right, sizeof right, "%5s %15s %21s %10s", "-", "-", "-", "-");
        std::printf("%-8s %s   %s\n", kind.c_str(), left, right);
    };
    for (auto const& kind : order) {
        // Looked up with find because operator[] would insert an empty row for a missing kind.
        auto mine = kinds.find(kind);
        auto theirs = by_kind.find(kind);
        line(kind, mine == kinds.end() ? nullptr : &mine->second, theirs == by_kind.end() ? nullptr : &theirs->second->totals);
    }
    line("all", &all, &reference_all);
    return 0;
}
