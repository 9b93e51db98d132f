// libFuzzer target: any address a page asks the shell's scheme for, through
// the asset server's rules (query and fragment dropped, percent-decoding,
// the ".html" and "/index.html" tries, the root page last) and the lookup in a
// table laid out like the web export's.
#include "config/asset_index.h"
#include "config/asset_table.h"
#include "platform/core/asset_server.h"
#include "platform/core/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

using namespace quorvel;

namespace {

struct Fixture {
    config::BuiltTable table;
    std::set<std::vector<unsigned char>> contents;
    platform::AssetResolver serve;
};

Fixture const& fixture()
{
    static Fixture const built = [] {
        std::vector<config::SourceFile> files;
        for (std::string path : { "/index.html", "/index.txt", "/404.html", "/404/index.html", "/favicon.ico", "/kanban/index.html",
                 "/kanban/index.txt", "/settings/index.html", "/settings/tags/index.html", "/images/step1-welcome.svg",
                 "/_next/static/chunks/app/(dashboard)/kanban/page-fd01e21ae58c537d.js", "/_next/static/chunks/6298.d0e609daf1a2e091.js",
                 "/_next/static/media/e4af272ccee01ff0-s.p.woff2", "/_next/static/css/9ea46951f1532e94.css", "/été/index.html", "/a b.txt" }) {
            std::string content = "content of " + path;
            files.push_back({ path, std::vector<unsigned char>(content.begin(), content.end()) });
        }
        auto table = config::build_table(files);
        if (!table)
            std::abort();
        Fixture fixture { .table = std::move(*table), .contents = {}, .serve = {} };
        for (auto const& file : files)
            fixture.contents.insert(file.content);
        return fixture;
    }();
    return built;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view address(reinterpret_cast<char const*>(data), size);
    auto const& [built, contents, unused] = fixture();
    auto table = built.view();

    // The lookup finds a file only under its own path, with or without the leading "/".
    if (auto const* entry = table.find(address)) {
        if (entry->path != address && "/" + std::string(address) != entry->path)
            std::abort();
    }

    // The decoded path is text.
    auto path = platform::request_path(address);
    if (platform::valid_utf8(path) != path)
        std::abort();

    // Every request is answered with one of the table's files: the root page when nothing else fits.
    auto serve = platform::asset_server([&](std::string_view candidate) { return table.get(candidate); });
    auto served = serve(address);
    if (!served || !contents.contains(served->bytes) || served->mime_type.empty())
        std::abort();
    // A request that names a file exactly gets that file.
    if (!path.empty()) {
        if (auto exact = table.get(path); exact && served->bytes != *exact)
            std::abort();
    }
    return 0;
}
