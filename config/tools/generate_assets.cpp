// Build-time tool: compresses every file of the web export with Brotli and
// writes the C++ source of the asset table, with the compressed bytes beside it.
//
//   quorvel_asset_generator <export folder> <table .cpp> <bytes .bin>
#include "config/asset_index.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace quorvel::config;

namespace {

bool write_file(std::filesystem::path const& path, void const* data, std::size_t size)
{
    std::filesystem::create_directories(path.parent_path());
    auto partial = path;
    partial += ".partial";
    {
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        stream.write(static_cast<char const*>(data), std::streamsize(size));
        if (!stream)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <export folder> <table .cpp> <bytes .bin>\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1], source = argv[2], blob = std::filesystem::absolute(argv[3]);
    if (blob.string().find_first_of("\"\\\n") != std::string::npos) {
        std::fprintf(stderr, "asset table: the output folder's path must not hold quotes or backslashes\n");
        return 1;
    }
    auto files = read_export(folder);
    if (!files) {
        std::fprintf(stderr, "asset table: %s\n", files.error().c_str());
        return 1;
    }
    // Brotli's best quality is slow; a few threads, never more.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
    auto table = build_table(std::move(*files), threads);
    if (!table) {
        std::fprintf(stderr, "asset table: %s\n", table.error().c_str());
        return 1;
    }
    auto text = render_source(*table, blob.string());
    if (!write_file(blob, table->bytes.data(), table->bytes.size()) || !write_file(source, text.data(), text.size())) {
        std::fprintf(stderr, "asset table: cannot write %s\n", source.c_str());
        return 1;
    }
    std::printf("asset table: %zu files, %zu bytes compressed\n", table->entries.size(), table->bytes.size());
    return 0;
}
