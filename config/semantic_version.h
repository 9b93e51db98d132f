#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::config {

// A version as semantic versioning writes it: "0.1.0-beta.17+build.5".
struct SemanticVersion {
    std::uint64_t major { 0 };
    std::uint64_t minor { 0 };
    std::uint64_t patch { 0 };
    std::vector<std::string> pre_release;
    std::vector<std::string> build;

    static std::expected<SemanticVersion, std::string> parse(std::string_view);

    std::string to_string() const;
    // "beta.17"; empty for a release.
    std::string pre_release_text() const;

    // Precedence: build metadata plays no part, a pre-release comes before its
    // release, pre-release identifiers compare numerically when both are numbers.
    friend std::strong_ordering operator<=>(SemanticVersion const&, SemanticVersion const&);
    friend bool operator==(SemanticVersion const& a, SemanticVersion const& b) { return (a <=> b) == 0; }
};

}
