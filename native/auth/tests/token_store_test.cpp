#include "auth/auth_commands.h"
#include "auth/token_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace quorvel::auth;
using json = nlohmann::ordered_json;

namespace {

// A credential store whose every step can be made to fail, for what the real
// Secret Service cannot be made to do on demand.
struct FakeKeyring {
    std::optional<std::string> item;
    std::optional<std::string> open_failure, read_failure, write_failure, remove_failure;
    int reads = 0;
    int writes = 0;

    KeyringOpener opener()
    {
        return [this]() -> std::expected<std::unique_ptr<KeyringEntry>, std::string> {
            if (open_failure)
                return std::unexpected(*open_failure);
            return std::make_unique<Entry>(*this);
        };
    }

    struct Entry final : KeyringEntry {
        explicit Entry(FakeKeyring& keyring)
            : m_keyring(keyring)
        {
        }
        std::expected<std::optional<std::string>, std::string> read() override
        {
            ++m_keyring.reads;
            if (m_keyring.read_failure)
                return std::unexpected(*m_keyring.read_failure);
            return m_keyring.item;
        }
        std::expected<void, std::string> write(std::string const& secret) override
        {
            ++m_keyring.writes;
            if (m_keyring.write_failure)
                return std::unexpected(*m_keyring.write_failure);
            m_keyring.item = secret;
            return {};
        }
        std::expected<void, std::string> remove() override
        {
            if (m_keyring.remove_failure)
                return std::unexpected(*m_keyring.remove_failure);
            m_keyring.item.reset();
            return {};
        }
        FakeKeyring& m_keyring;
    };
};

class TokenCacheSemantics : public testing::Test {
protected:
    FakeKeyring keyring;
    TokenCache cache;
    KeyringOpener open = keyring.opener();
};

TEST_F(TokenCacheSemantics, NothingStoredIsNoTokenAndClearingItSucceeds)
{
    auto token = get_auth_token(cache, open);
    ASSERT_TRUE(token.has_value()) << token.error();
    EXPECT_EQ(*token, std::nullopt);
    EXPECT_FALSE(cache.token.has_value());
    EXPECT_TRUE(clear_auth_token(cache, open).has_value());

    // Still nothing cached: the next call asks the store again.
    keyring.item = R"({"token":"later","expires_at":null})";
    EXPECT_EQ(get_auth_token(cache, open).value(), (AuthToken { "later", std::nullopt }));
}

TEST_F(TokenCacheSemantics, SetStoresCompactJsonAndGetAnswersFromTheCache)
{
    ASSERT_TRUE(set_auth_token({ "tok", std::nullopt }, cache, open).has_value());
    EXPECT_EQ(keyring.item, R"({"token":"tok","expires_at":null})");

    keyring.item = R"({"token":"changed elsewhere"})";
    EXPECT_EQ(get_auth_token(cache, open).value(), (AuthToken { "tok", std::nullopt }));
    EXPECT_EQ(keyring.reads, 0);
}

TEST_F(TokenCacheSemantics, AStoredTokenIsReadOnceThenCached)
{
    keyring.item = R"({"expires_at":1767225600,"token":"stored","extra":true})";
    EXPECT_EQ(get_auth_token(cache, open).value(), (AuthToken { "stored", 1767225600 }));
    EXPECT_EQ(get_auth_token(cache, open).value(), (AuthToken { "stored", 1767225600 }));
    EXPECT_EQ(keyring.reads, 1);
}

TEST_F(TokenCacheSemantics, AFailedWriteKeepsTheNewTokenInTheCache)
{
    keyring.item = R"({"token":"old","expires_at":null})";
    keyring.write_failure = "Cannot create an item in a locked collection";
    auto stored = set_auth_token({ "new", 99 }, cache, open);
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "Cannot create an item in a locked collection");

    EXPECT_EQ(get_auth_token(cache, open).value(), (AuthToken { "new", 99 }));
    EXPECT_EQ(keyring.item, R"({"token":"old","expires_at":null})");
}

TEST_F(TokenCacheSemantics, ACorruptItemFailsEveryGetUntilReplaced)
{
    keyring.item = "not json";
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto token = get_auth_token(cache, open);
        ASSERT_FALSE(token.has_value());
        EXPECT_TRUE(token.error().starts_with("Failed to parse stored token: ")) << token.error();
        EXPECT_FALSE(cache.token.has_value());
    }
    EXPECT_EQ(keyring.reads, 2);

    ASSERT_TRUE(set_auth_token({ "fresh", 1 }, cache, open).has_value());
    TokenCache restarted;
    EXPECT_EQ(get_auth_token(restarted, open).value(), (AuthToken { "fresh", 1 }));
}

TEST_F(TokenCacheSemantics, ACorruptItemThatIsClearedReadsAsNoToken)
{
    keyring.item = R"({"token":1})";
    ASSERT_FALSE(get_auth_token(cache, open).has_value());
    ASSERT_TRUE(clear_auth_token(cache, open).has_value());
    EXPECT_EQ(get_auth_token(cache, open).value(), std::nullopt);
}

TEST_F(TokenCacheSemantics, AReadFailureIsNoTokenAndIsNotCached)
{
    keyring.item = R"({"token":"stored"})";
    keyring.read_failure = "Cannot get secret of a locked object";
    EXPECT_EQ(get_auth_token(cache, open).value(), std::nullopt);

    keyring.read_failure.reset();
    EXPECT_EQ(get_auth_token(cache, open).value(), (AuthToken { "stored", std::nullopt }));
}

TEST_F(TokenCacheSemantics, AStoreThatCannotBeOpenedFailsEveryCommand)
{
    keyring.open_failure = "The name org.freedesktop.secrets was not provided by any .service files";
    auto const& text = *keyring.open_failure;

    auto token = get_auth_token(cache, open);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error(), text);

    // The cache changes all the same: set fills it, clear empties it.
    auto stored = set_auth_token({ "t", std::nullopt }, cache, open);
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), text);
    EXPECT_EQ(cache.token, (AuthToken { "t", std::nullopt }));

    auto cleared = clear_auth_token(cache, open);
    ASSERT_FALSE(cleared.has_value());
    EXPECT_EQ(cleared.error(), text);
    EXPECT_FALSE(cache.token.has_value());
}

TEST_F(TokenCacheSemantics, AFailedDeleteIsReportedAfterTheCacheIsEmptied)
{
    ASSERT_TRUE(set_auth_token({ "t", std::nullopt }, cache, open).has_value());
    keyring.remove_failure = "Prompt dismissed";
    auto cleared = clear_auth_token(cache, open);
    ASSERT_FALSE(cleared.has_value());
    EXPECT_EQ(cleared.error(), "Prompt dismissed");
    EXPECT_FALSE(cache.token.has_value());
}

// ---- The real Secret Service (gnome-keyring under scripts/test-env.sh) ----

std::string run(std::string const& command, std::string const& input = {})
{
    if (!input.empty()) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "w"), pclose);
        if (!pipe)
            return "<popen failed>";
        std::fwrite(input.data(), 1, input.size(), pipe.get());
        return {};
    }
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return "<popen failed>";
    std::string output;
    std::array<char, 256> chunk;
    while (auto n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        output.append(chunk.data(), n);
    return output;
}

// What another program sees in the keyring: secret-tool addresses items by
// their attributes alone.
std::string stored_secret() { return run("secret-tool lookup service quorvel account auth_token 2>/dev/null"); }

int stored_items()
{
    auto listing = run("secret-tool search --all service quorvel account auth_token 2>&1");
    int items = 0;
    for (std::size_t at = 0; (at = listing.find("attribute.account = auth_token", at)) != std::string::npos; ++at)
        ++items;
    return items;
}

void store_with_secret_tool(std::string const& secret)
{
    run("secret-tool store --label='written elsewhere' service quorvel account auth_token", secret);
}

class SecretServiceStore : public testing::Test {
protected:
    void SetUp() override
    {
        auto entry = keyring_entry();
        ASSERT_TRUE(entry.has_value()) << "no Secret Service (run inside scripts/test-env.sh): " << entry.error();
        ASSERT_TRUE((*entry)->remove().has_value());
        std::lock_guard lock(AUTH_TOKEN.mutex);
        AUTH_TOKEN.token.reset();
    }
    void TearDown() override
    {
        if (auto entry = keyring_entry())
            (void)(*entry)->remove();
    }

    // A process that starts afresh and reads the keychain again.
    static std::expected<std::optional<AuthToken>, std::string> get_after_restart()
    {
        TokenCache fresh;
        return get_auth_token(fresh);
    }
};

TEST_F(SecretServiceStore, SetWritesOneItemThatAnotherProcessReadsBack)
{
    ASSERT_TRUE(set_auth_token({ "eyJ.first", 1767225600 }).has_value());
    EXPECT_EQ(stored_secret(), R"({"token":"eyJ.first","expires_at":1767225600})");

    ASSERT_TRUE(set_auth_token({ "eyJ.second", std::nullopt }).has_value());
    EXPECT_EQ(stored_secret(), R"({"token":"eyJ.second","expires_at":null})");
    EXPECT_EQ(stored_items(), 1);

    auto token = get_after_restart();
    ASSERT_TRUE(token.has_value()) << token.error();
    EXPECT_EQ(*token, (AuthToken { "eyJ.second", std::nullopt }));
}

TEST_F(SecretServiceStore, ClearDeletesTheItemAndClearingNothingSucceeds)
{
    ASSERT_TRUE(clear_auth_token().has_value());
    ASSERT_TRUE(set_auth_token({ "t", 5 }).has_value());
    ASSERT_TRUE(clear_auth_token().has_value());
    EXPECT_EQ(stored_items(), 0);
    EXPECT_EQ(get_auth_token().value(), std::nullopt);
    EXPECT_EQ(get_after_restart().value(), std::nullopt);
}

TEST_F(SecretServiceStore, AnItemWrittenElsewhereIsReadAndReplacedNotDuplicated)
{
    store_with_secret_tool(R"({"token":"from-elsewhere","expires_at":3,"issuer":"x"})");
    ASSERT_EQ(stored_items(), 1);
    EXPECT_EQ(get_after_restart().value(), (AuthToken { "from-elsewhere", 3 }));

    ASSERT_TRUE(set_auth_token({ "mine", std::nullopt }).has_value());
    EXPECT_EQ(stored_items(), 1);
    EXPECT_EQ(stored_secret(), R"({"token":"mine","expires_at":null})");
}

TEST_F(SecretServiceStore, ACorruptItemFailsEveryGetUntilItIsReplaced)
{
    store_with_secret_tool("definitely not json");
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto token = get_auth_token();
        ASSERT_FALSE(token.has_value());
        EXPECT_TRUE(token.error().starts_with("Failed to parse stored token: ")) << token.error();
    }
    ASSERT_TRUE(set_auth_token({ "repaired", 10 }).has_value());
    EXPECT_EQ(get_after_restart().value(), (AuthToken { "repaired", 10 }));
}

TEST_F(SecretServiceStore, ASecretThatIsNotTextIsNoToken)
{
    store_with_secret_tool("\xff\xfe{\"token\":\"t\"}");
    auto token = get_after_restart();
    ASSERT_TRUE(token.has_value()) << token.error();
    EXPECT_EQ(*token, std::nullopt);
}

// The commands as the page calls them, on the process-wide cache.
TEST_F(SecretServiceStore, CommandsTakeThePagesArgumentsAndAnswerItsJson)
{
    EXPECT_EQ(get_auth_token_command(json::object()).value(), json(nullptr));

    ASSERT_EQ(set_auth_token_command({ { "token", "abc" }, { "expiresAt", 1767225600 } }).value(), json(nullptr));
    EXPECT_EQ(get_auth_token_command(json::object()).value(), (json { { "token", "abc" }, { "expires_at", 1767225600 } }));

    for (auto const& without_expiry : { json { { "token", "def" } }, json { { "token", "def" }, { "expiresAt", nullptr } } }) {
        ASSERT_EQ(set_auth_token_command(without_expiry).value(), json(nullptr));
        EXPECT_EQ(stored_secret(), R"({"token":"def","expires_at":null})");
        EXPECT_EQ(get_auth_token_command(json::object()).value(), (json { { "token", "def" }, { "expires_at", nullptr } }));
    }

    ASSERT_EQ(clear_auth_token_command(json::object()).value(), json(nullptr));
    EXPECT_EQ(get_auth_token_command(json::object()).value(), json(nullptr));
    EXPECT_EQ(stored_items(), 0);
}

TEST_F(SecretServiceStore, BadArgumentsAreRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(set_auth_token({ "kept", 1 }).has_value());
    struct Case {
        json args;
        char const* key;
    };
    for (auto const& c : { Case { json::object(), "token" }, Case { { { "token", nullptr } }, "token" },
             Case { { { "token", 42 } }, "token" }, Case { { { "token", "x" }, { "expiresAt", 1.5 } }, "expiresAt" },
             Case { { { "token", "x" }, { "expiresAt", "1" } }, "expiresAt" },
             Case { { { "token", "x" }, { "expiresAt", 9223372036854775808ull } }, "expiresAt" } }) {
        auto answer = set_auth_token_command(c.args);
        ASSERT_FALSE(answer.has_value()) << c.args.dump();
        EXPECT_NE(answer.error().find(c.key), std::string::npos) << answer.error();
        EXPECT_NE(answer.error().find("set_auth_token"), std::string::npos) << answer.error();
    }
    EXPECT_EQ(get_auth_token_command(json::object()).value(), (json { { "token", "kept" }, { "expires_at", 1 } }));
    EXPECT_EQ(stored_secret(), R"({"token":"kept","expires_at":1})");
}

// Registered a second time with the session bus pointed at nothing.
TEST(WithoutSecretService, EveryCommandFailsWithTheStoresText)
{
    char const* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || std::string_view(bus) != "unix:path=/nonexistent/quorvel-no-bus")
        GTEST_SKIP() << "runs as its own test entry, with no session bus";

    auto opened = keyring_entry();
    ASSERT_FALSE(opened.has_value());
    ASSERT_FALSE(opened.error().empty());

    TokenCache cache;
    auto token = get_auth_token(cache);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error(), opened.error());
    auto stored = set_auth_token({ "t", std::nullopt }, cache);
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), opened.error());
    auto cleared = clear_auth_token(cache);
    ASSERT_FALSE(cleared.has_value());
    EXPECT_EQ(cleared.error(), opened.error());
}

}
