/*
 * Checks how version text is parsed, written back and ordered. Accepted texts go through a helper
 * that records a failure when parsing refuses them, while the refusal test calls the parser
 * directly, since there an empty result is the success. The ordering test ends with the comparison
 * an updater makes.
 */
#include "config/semantic_version.h"

#include <gtest/gtest.h>

using quorvel::config::SemanticVersion;

namespace {

SemanticVersion v(std::string_view text)
{
    auto version = SemanticVersion::parse(text);
    EXPECT_TRUE(version.has_value()) << text;
    // The default value lets the test run on after the recorded failure without reading an empty
    // result.
    return version.value_or(SemanticVersion {});
}

}

TEST(SemanticVersion, ParsesThePartsAndWritesThemBack)
{
    auto version = v("0.1.0-beta.17");
    EXPECT_EQ(version.major, 0u);
    EXPECT_EQ(version.minor, 1u);
    EXPECT_EQ(version.patch, 0u);
    EXPECT_EQ(version.pre_release_text(), "beta.17");
    EXPECT_TRUE(version.build.empty());
    EXPECT_EQ(version.to_string(), "0.1.0-beta.17");
    EXPECT_EQ(v("1.2.3-rc.1+build.5.x-y").to_string(), "1.2.3-rc.1+build.5.x-y");
    EXPECT_EQ(v("10.20.30").pre_release_text(), "");
}

TEST(SemanticVersion, RefusesWhatIsNotASemanticVersion)
{
    // Leading zeros are refused in numeric pre-release parts too, and the twenty-digit number does
    // not fit in 64 bits.
    for (std::string_view text : { "", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-beta..1", "1.2.3-01",
             "1.2.3+", "1.2.3-be_ta", "v1.2.3", "1.2.x", "1.2.3 ", "99999999999999999999.0.0" })
        EXPECT_FALSE(SemanticVersion::parse(text).has_value()) << "\"" << text << "\"";
}

TEST(SemanticVersion, OrdersByPrecedence)
{
    // Each is older than the next.
    std::vector<std::string_view> ascending { "0.0.9", "0.1.0-alpha", "0.1.0-alpha.1", "0.1.0-alpha.beta", "0.1.0-beta",
        "0.1.0-beta.2", "0.1.0-beta.9", "0.1.0-beta.17", "0.1.0-beta.17.1", "0.1.0-beta.18", "0.1.0-rc.1", "0.1.0",
        "0.1.1-beta.1", "0.1.1", "0.2.0", "1.0.0" };
    // Comparing neighbours is enough if the order is transitive. Numeric parts compare as numbers,
    // so beta.9 comes before beta.17, which text order would reverse.
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(v(ascending[i + 1]), v(ascending[i]));
    }
    EXPECT_EQ(v("0.1.0-beta.17+abc"), v("0.1.0-beta.17")) << "build metadata plays no part";
    // What the updater asks: is the offered version newer than this build?
    auto current = v("0.1.0-beta.17");
    EXPECT_GT(v("0.1.0-beta.18"), current);
    EXPECT_GT(v("0.1.0"), current);
    EXPECT_FALSE(v("0.1.0-beta.17") > current);
    EXPECT_FALSE(v("0.1.0-beta.16") > current);
}
