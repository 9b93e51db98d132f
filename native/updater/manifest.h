#pragma once

// The update manifest that the update endpoint answers:
//   {"version": "0.2.0", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://.../quorvel.tar.gz", "signature": "<Base64 of the .minisig file>"}}}
// and the rule every address the updater fetches must follow.

#include "config/semantic_version.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::updater {

struct Release {
    config::SemanticVersion version;
    std::string version_text;
    std::optional<std::string> notes;
    std::optional<std::string> date;
    // The package for this machine.
    std::string url;
    std::string signature;
};

// The manifest's entry for this machine's platform key ("linux-x86_64").
std::expected<Release, std::string> parse_manifest(std::string_view json, std::string_view platform);

// What a release's signature vouches for. Its trusted comment names the
// release in one form, "quorvel <version> <platform>", e.g.
// "quorvel 0.2.0 linux-x86_64"; the manifest itself is not signed, so the
// version and platform it names count only when the comment says the same.
struct SignedRelease {
    config::SemanticVersion version;
    std::string platform;
};

std::expected<SignedRelease, std::string> parse_trusted_comment(std::string_view comment);

// Refuses a package signed for another version than the manifest offers, for
// another platform than this one, or for a version not newer than `current`:
// an old release replayed under a new manifest is not installed.
std::expected<void, std::string> check_signed_release(std::string_view comment, Release const& offered, std::string_view platform,
    config::SemanticVersion const& current);

// "linux-" and the processor this program was built for.
std::string_view current_platform();

// An address the updater may fetch: https, or http to this machine's own
// loopback address only (what the tests serve). No user name or password in it.
std::expected<void, std::string> check_address(std::string_view url);

// Whether the text is a loopback host as written in an address.
bool is_loopback_host(std::string_view host);

}
