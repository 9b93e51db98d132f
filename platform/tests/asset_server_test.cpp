// The asset server's rules over a small set of stored files.
#include "core/asset_server.h"

#include <gtest/gtest.h>

#include <map>

using namespace quorvel::platform;

namespace {

// The view made from a string literal ends at its first zero byte, so content after such a byte
// has to be given as a list of numbers.
std::vector<unsigned char> bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

// Written as a list because it contains zero bytes. It must stay above `files`, which copies it
// while the statics of this file are initialised in order.
std::vector<unsigned char> const png { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R' };

// What a table of an export holds; paths as the table stores them.
std::map<std::string, std::vector<unsigned char>, std::less<>> const files {
    { "/index.html", bytes("<!DOCTYPE html><title>root</title>") },
    { "/index.txt", bytes("1:HL[\"root\"]") },
    { "/404.html", bytes("<!DOCTYPE html><title>404</title>") },
    { "/404/index.html", bytes("<!DOCTYPE html><title>404 folder</title>") },
    { "/kanban/index.html", bytes("<!DOCTYPE html><title>kanban</title>") },
    { "/kanban/index.txt", bytes("1:HL[\"kanban\"]") },
    { "/about.html", bytes("<!DOCTYPE html><title>about</title>") },
    { "/images/step1-welcome.svg", bytes("<svg xmlns=\"http://www.w3.org/2000/svg\"><html></html></svg>") },
    { "/logo_app.png", png },
    { "/favicon.ico", { 0, 0, 1, 0, 1, 0, 16, 16 } },
    { "/_next/static/media/inter-s.woff2", bytes("wOF2\x00\x01") },
    { "/_next/static/css/app.css", bytes("body{margin:0}") },
    { "/_next/static/chunks/app/(dashboard)/kanban/page-fd01e21ae58c537d.js", bytes("self.x=1") },
    { "/data.json", bytes("{\"a\":1}") },
    { "/notes.md", bytes("# notes") },
    { "/page.txt", bytes("<html><body>looks like a page</body></html>") },
    { "/caf\xC3\xA9/index.html", bytes("<!DOCTYPE html><title>cafe</title>") },
    { "/a b.js", bytes("let spaced = 1") },
    { "/\xEF\xBF\xBD.js", bytes("replaced") },
};

// An asset server over `files`; a path that is not in the table counts as missing, which lets the
// fallback rules show.
AssetResolver server()
{
    return asset_server([](std::string_view path) -> std::optional<std::vector<unsigned char>> {
        // The table's keys begin with a slash, so a lookup for "about.html" is turned into
        // "/about.html" and one that has the slash is used as it is.
        std::string key = path.starts_with('/') ? std::string(path) : "/" + std::string(path);
        auto it = files.find(key);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    });
}

}

// Checks each address against both the stored file it must lead to and the content type it must be
// served with, so a right file with a wrong type fails too.
TEST(AssetServer, FindsTheFileAndItsContentTypeByTheServingRules)
{
    auto serve = server();
    struct Case {
        char const* address;
        // A key of `files`, whose bytes the answer must equal; files.at throws if a row names a
        // file that is not there.
        char const* file;
        char const* type;
    };
    // The rows cover exact paths, folders, added endings and fallbacks. "/about" has no file of
    // that name and finds "/about.html"; "/kanban" finds its folder's index page; "/Kanban" finds
    // neither, since case counts, and gets the root page. A query or fragment is cut before the
    // lookup, as in "/kanban?x=1#y".
    for (auto const& [address, file, type] : std::initializer_list<Case> {
             { "/", "/index.html", "text/html" },
             { "", "/index.html", "text/html" },
             { "/index.html", "/index.html", "text/html" },
             { "/kanban", "/kanban/index.html", "text/html" },
             { "/kanban/", "/kanban/index.html", "text/html" },
             { "/kanban/index.html", "/kanban/index.html", "text/html" },
             { "/kanban/index.txt?_rsc=1a2b", "/kanban/index.txt", "text/plain" },
             { "/kanban/index.txt#part", "/kanban/index.txt", "text/plain" },
             { "/kanban?x=1#y", "/kanban/index.html", "text/html" },
             { "/about", "/about.html", "text/html" },
             { "/open", "/index.html", "text/html" },
             { "/Kanban", "/index.html", "text/html" },
             // ".html" is tried before "/index.html".
             { "/404", "/404.html", "text/html" },
             { "/404/index.html", "/404/index.html", "text/html" },
             { "/settings/unknown/deep", "/index.html", "text/html" },
             { "/images/step1-welcome.svg", "/images/step1-welcome.svg", "image/svg+xml" },
             { "/logo_app.png", "/logo_app.png", "image/png" },
             { "/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon" },
             { "/_next/static/media/inter-s.woff2", "/_next/static/media/inter-s.woff2", "application/font-woff" },
             { "/_next/static/css/app.css", "/_next/static/css/app.css", "text/css" },
             { "/_next/static/chunks/app/(dashboard)/kanban/page-fd01e21ae58c537d.js",
                 "/_next/static/chunks/app/(dashboard)/kanban/page-fd01e21ae58c537d.js", "text/javascript" },
             { "/_next/static/chunks/app/%28dashboard%29/kanban/page-fd01e21ae58c537d.js",
                 "/_next/static/chunks/app/(dashboard)/kanban/page-fd01e21ae58c537d.js", "text/javascript" },
             { "/data.json", "/data.json", "application/json" },
             { "/notes.md", "/notes.md", "text/html" },
             // The bytes name a format before the extension does.
             { "/page.txt", "/page.txt", "text/html" },
             { "/caf%C3%A9", "/caf\xC3\xA9/index.html", "text/html" },
             { "/a%20b.js", "/a b.js", "text/javascript" },
             { "/%FF.js", "/\xEF\xBF\xBD.js", "text/javascript" },
             // The type follows the path asked for, not the file found.
             { "/missing.js", "/index.html", "text/html" },
             { "/missing.css", "/index.html", "text/html" },
             { "/kanban/index.txt/", "/kanban/index.txt", "text/plain" },
         }) {
        auto asset = serve(address);
        // ASSERT ends the test here, because the lines below dereference the asset. The EXPECT
        // checks let the remaining rows run, and the streamed address tells which row failed.
        ASSERT_TRUE(asset.has_value()) << address;
        EXPECT_EQ(asset->bytes, files.at(file)) << address;
        EXPECT_EQ(asset->mime_type, type) << address;
    }
}

// The fallback needs an "index.html" to fall back on. This lookup knows a single script, so other
// addresses must give no asset at all.
TEST(AssetServer, WithoutARootPageAMissingFileFails)
{
    auto serve = asset_server([](std::string_view path) -> std::optional<std::vector<unsigned char>> {
        // Compared without a leading slash: the test passes only if the server removes the slash
        // of "/app.js" before it asks.
        if (path == "app.js")
            return bytes("1");
        return std::nullopt;
    });
    EXPECT_TRUE(serve("/app.js").has_value());
    EXPECT_FALSE(serve("/").has_value());
    EXPECT_FALSE(serve("/kanban").has_value());
}

// Tests content_type on its own, without a lookup, so the path and the bytes can be combined
// freely.
TEST(AssetServer, ContentTypeFromTheExtensionTable)
{
    struct Case {
        char const* path;
        char const* type;
    };
    // The bytes "plain words" show no format, which leaves the decision to the path. "a.wasm" is
    // expected to get the same "text/html" as a path with no extension, and the dot in "v1.2/page"
    // belongs to a folder, so it must not count as one.
    for (auto const& [path, type] : std::initializer_list<Case> {
             { "a.css", "text/css" }, { "a.less", "text/css" }, { "a.sass", "text/css" }, { "a.styl", "text/css" },
             { "a.csv", "text/csv" }, { "a.html", "text/html" }, { "a.ico", "image/vnd.microsoft.icon" },
             { "a.js", "text/javascript" }, { "a.mjs", "text/javascript" }, { "a.json", "application/json" },
             { "a.jsonld", "application/ld+json" }, { "a.mp4", "video/mp4" }, { "a.rtf", "application/rtf" },
             { "a.svg", "image/svg+xml" }, { "a.txt", "text/plain" }, { "a.bin", "application/octet-stream" },
             { "a.wasm", "text/html" }, { "kanban", "text/html" }, { "v1.2/page", "text/html" },
         })
        EXPECT_EQ(content_type(path, bytes("plain words")), type) << path;
    // A page named .svg is served as an image all the same.
    EXPECT_EQ(content_type("x.svg", bytes("<!DOCTYPE html>")), "image/svg+xml");
    // Leading blanks and upper case must not hide an HTML tag, and the tag outweighs the .txt
    // extension.
    EXPECT_EQ(content_type("x.txt", bytes("  <HTML>")), "text/html");
    // Starts with the same letters as a "<head" tag but is a different word, so a bare prefix
    // match would wrongly give "text/html".
    EXPECT_EQ(content_type("x.txt", bytes("<header>")), "text/plain");
}

// Checks the decoder alone and then request_path, which reduces an address to the path that is
// looked up.
TEST(AssetServer, PercentDecodingReplacesInvalidUtf8)
{
    struct Case {
        char const* in;
        char const* out;
    };
    // An incomplete or non-hexadecimal escape stays as written: "%4" and "%zz" come back
    // unchanged. Decoded bytes that are not UTF-8 become replacement characters. In "%C3%28" the
    // first byte needs a continuation and "(" is none, so one replacement is followed by "(". The
    // cut-off "%E2%82" gives one replacement for both bytes, while "%ED%A0%80", an encoded
    // surrogate, gives one for each of its three.
    for (auto const& [in, out] : std::initializer_list<Case> {
             { "plain", "plain" },
             { "%41%62%2F", "Ab/" },
             { "%e2%82%ac", "\xE2\x82\xAC" },
             { "%", "%" },
             { "%4", "%4" },
             { "%zz", "%zz" },
             { "%FF", "\xEF\xBF\xBD" },
             { "%C3", "\xEF\xBF\xBD" },
             { "%C3%28", "\xEF\xBF\xBD(" },
             { "%E2%82", "\xEF\xBF\xBD" },
             { "%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
             { "%F0%9F%98%80", "\xF0\x9F\x98\x80" },
         })
        EXPECT_EQ(percent_decode(in), out) << in;
    // The root address gives an empty path, the case that leads to "/index.html" in the first
    // test.
    EXPECT_EQ(request_path("/"), "");
    // The query has to go before the trailing slash: in the other order the address would end in
    // "b", the slash after "kanban" would survive, and the result would be "kanban/".
    EXPECT_EQ(request_path("/kanban/?a=/b"), "kanban");
    // Slashes alone also reduce to the empty path, so more than one has to be removed.
    EXPECT_EQ(request_path("//"), "");
}
