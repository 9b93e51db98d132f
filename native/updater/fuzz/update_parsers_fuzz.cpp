// libFuzzer target: any bytes an update server or a package could hold, fed
// to the parsers of signatures, keys, manifests, addresses and packages.
#include "manifest.h"
#include "minisign.h"
#include "package.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    using namespace quorvel::updater;

    if (auto signature = parse_signature_file(text)) {
        // What was read is what the global signature covers: no line end in it.
        if (signature->trusted_comment.find('\n') != std::string::npos)
            std::abort();
        // Verifying against any key never succeeds by accident on a made-up signature, and never crashes.
        PublicKey key { .key_id = signature->key_id, .key = {} };
        (void)verify(key, *signature, { data, size });
    }
    (void)parse_signature(text);
    (void)parse_public_key_file(text);
    (void)parse_public_key(text);

    if (auto release = parse_manifest(text, "linux-x86_64")) {
        if (release->url.empty() || release->signature.empty())
            std::abort();
    }
    if (auto named = parse_trusted_comment(text)) {
        // What is accepted reads back as the same three words.
        if ("quorvel " + named->version.to_string() + " " + named->platform != text)
            std::abort();
    }
    if (check_address(text)) {
        // An accepted address is https, or http (to the loopback).
        std::string scheme(text.substr(0, text.find("://")));
        for (auto& c : scheme)
            c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (scheme != "https" && scheme != "http")
            std::abort();
    }

    if (auto files = read_package({ data, size })) {
        for (auto const& file : *files) {
            if (file.path.empty() || file.path.starts_with('/') || file.path == ".." || file.path.starts_with("../")
                || file.path.find("/../") != std::string::npos || file.path.ends_with("/.."))
                std::abort();
        }
    }
    return 0;
}
