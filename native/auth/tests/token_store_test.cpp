/*
 * Tests reading, saving and clearing the auth token, with the cache that sits in front of the
 * keyring. wait_for turns the callback interface into plain return values by running the GLib main
 * loop until an answer is in, and the *_now helpers build on it. TokenCacheSemantics works on a
 * FakeKeyring that can fail a step or hold its answers back, with a new cache for each test.
 * SecretServiceStore uses the real Secret Service and the shared AUTH_TOKEN cache, and looks at
 * the stored item from outside through secret-tool. The last test expects a session bus address
 * that leads nowhere and skips itself otherwise.
 */
#include "auth/auth_commands.h"
#include "auth/token_store.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace quorvel::auth;
using json = nlohmann::ordered_json;

namespace {

// Spins this thread's main loop, where the keychain's answers arrive, until
// the call has answered.
template<typename T>
std::expected<T, std::string> wait_for(std::function<void(TokenDone<T>)> const& start)
{
    // The outer optional tells whether the callback has run. It is needed because the result
    // inside may itself be an error, or a success that holds no token.
    std::optional<std::expected<T, std::string>> answer;
    start([&](std::expected<T, std::string> result) { answer = std::move(result); });
    // The limit turns an answer that does not come into the error "<no answer>" instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        // FALSE keeps the iteration from blocking, so the deadline is looked at again on the next
        // turn. The short sleep when nothing was dispatched spares the processor. An answer given
        // during start, as the fake does unless deferred, skips the loop altogether.
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!answer)
        return std::unexpected("<no answer>");
    return *answer;
}

// The defaults are the process-wide cache and the real keyring. Tests with a fake pass both
// arguments; passing a new cache alone makes the call read the real keyring as a freshly started
// program would.
std::expected<std::optional<AuthToken>, std::string> get_now(TokenCache& cache = AUTH_TOKEN, KeyringOpener const& open = keyring_entry)
{
    return wait_for<std::optional<AuthToken>>([&](auto done) { get_auth_token(std::move(done), cache, open); });
}

std::expected<void, std::string> set_now(AuthToken token, TokenCache& cache = AUTH_TOKEN, KeyringOpener const& open = keyring_entry)
{
    // wait_for calls this lambda once, so the token may be moved out of the parameter.
    return wait_for<void>([&](auto done) { set_auth_token(std::move(token), std::move(done), cache, open); });
}

std::expected<void, std::string> clear_now(TokenCache& cache = AUTH_TOKEN, KeyringOpener const& open = keyring_entry)
{
    return wait_for<void>([&](auto done) { clear_auth_token(std::move(done), cache, open); });
}

// A command's signature has no place for a cache or an opener, so tests that go through here
// cannot use the fake.
CommandAnswer command_now(void (*command)(json const&, AnswerDone), json const& args)
{
    return wait_for<json>([&](auto done) { command(args, std::move(done)); });
}

// A credential store whose every step can be made to fail, for what the real
// Secret Service cannot be made to do on demand. It answers at once, or, when
// `deferred`, once the test lets the waiting answers go.
struct FakeKeyring {
    // The stored text as it stands. Tests assign it directly to play another program that writes
    // to the keyring.
    std::optional<std::string> item;
    // A failure stays in force until the test resets it. open_failure is looked at when an entry
    // is opened, the other three when the answer is given, so with deferred answers they can still
    // be changed in between.
    std::optional<KeyringFailure> open_failure, read_failure, write_failure, remove_failure;
    int reads = 0;
    int writes = 0;
    bool deferred = false;
    std::vector<std::function<void()>> waiting;
    // Operations in the order they were started, noted before they are answered. A write is logged
    // with its text.
    std::vector<std::string> log;

    // The opener captures this, so the keyring must stay where it is and outlive the opener and
    // the entries made through it.
    KeyringOpener opener()
    {
        return [this]() -> std::expected<std::unique_ptr<KeyringEntry>, KeyringFailure> {
            if (open_failure)
                return std::unexpected(*open_failure);
            return std::make_unique<Entry>(*this);
        };
    }

    void answer(std::function<void()> step)
    {
        if (deferred)
            waiting.push_back(std::move(step));
        else
            step();
    }

    // Lets the oldest waiting answer go.
    bool release()
    {
        if (waiting.empty())
            return false;
        // The step is taken out of the queue before it runs, because running it can start the next
        // operation, which appends to waiting. Called in place, the function could be moved in
        // memory while it is running.
        auto step = std::move(waiting.front());
        waiting.erase(waiting.begin());
        step();
        return true;
    }

    // An operation has two halves: the call is logged at once, while the item is read or changed
    // inside the answer. With deferred set, a test can therefore act between the two.
    struct Entry final : KeyringEntry {
        explicit Entry(FakeKeyring& keyring)
            : m_keyring(keyring)
        {
        }
        void read(KeyringDone<std::optional<std::string>> done) override
        {
            ++m_keyring.reads;
            m_keyring.log.push_back("read");
            // Captures the keyring by reference instead of this, so a held answer still works
            // after the entry has been destroyed.
            m_keyring.answer([&keyring = m_keyring, done = std::move(done)] {
                if (keyring.read_failure)
                    return done(std::unexpected(*keyring.read_failure));
                done(keyring.item);
            });
        }
        void write(std::string secret, KeyringDone<void> done) override
        {
            ++m_keyring.writes;
            m_keyring.log.push_back("write " + secret);
            m_keyring.answer([&keyring = m_keyring, secret = std::move(secret), done = std::move(done)] {
                // A failed write returns before the item is touched, so the earlier content stays
                // in the store.
                if (keyring.write_failure)
                    return done(std::unexpected(*keyring.write_failure));
                keyring.item = secret;
                done({});
            });
        }
        void remove(KeyringDone<void> done) override
        {
            m_keyring.log.push_back("remove");
            m_keyring.answer([&keyring = m_keyring, done = std::move(done)] {
                if (keyring.remove_failure)
                    return done(std::unexpected(*keyring.remove_failure));
                keyring.item.reset();
                done({});
            });
        }
        FakeKeyring& m_keyring;
    };
};

class TokenCacheSemantics : public testing::Test {
protected:
    FakeKeyring keyring;
    TokenCache cache;
    // Built from keyring, which therefore has to be declared before it.
    KeyringOpener open = keyring.opener();
};

TEST_F(TokenCacheSemantics, NothingStoredIsNoTokenAndClearingItSucceeds)
{
    auto token = get_now(cache, open);
    ASSERT_TRUE(token.has_value()) << token.error();
    // Two layers are checked: has_value above says that the call succeeded, the nullopt inside
    // says that nothing is stored.
    EXPECT_EQ(*token, std::nullopt);
    EXPECT_FALSE(cache.token.has_value());
    EXPECT_TRUE(clear_now(cache, open).has_value());

    // Still nothing cached: the next call asks the store again.
    keyring.item = R"({"token":"later","expires_at":null})";
    EXPECT_EQ(get_now(cache, open).value(), (AuthToken { "later", std::nullopt }));
}

TEST_F(TokenCacheSemantics, SetStoresCompactJsonAndGetAnswersFromTheCache)
{
    ASSERT_TRUE(set_now({ "tok", std::nullopt }, cache, open).has_value());
    EXPECT_EQ(keyring.item, R"({"token":"tok","expires_at":null})");

    // The item is changed behind the cache's back. Getting the old token with a read count of zero
    // shows that the store was not asked.
    keyring.item = R"({"token":"changed elsewhere"})";
    EXPECT_EQ(get_now(cache, open).value(), (AuthToken { "tok", std::nullopt }));
    EXPECT_EQ(keyring.reads, 0);
}

TEST_F(TokenCacheSemantics, AStoredTokenIsReadOnceThenCached)
{
    // The keys are in another order than the writer's and one is unknown, yet the text still reads
    // as a token.
    keyring.item = R"({"expires_at":1767225600,"token":"stored","extra":true})";
    EXPECT_EQ(get_now(cache, open).value(), (AuthToken { "stored", 1767225600 }));
    EXPECT_EQ(get_now(cache, open).value(), (AuthToken { "stored", 1767225600 }));
    EXPECT_EQ(keyring.reads, 1);
}

TEST_F(TokenCacheSemantics, AFailedWriteKeepsTheNewTokenInTheCache)
{
    keyring.item = R"({"token":"old","expires_at":null})";
    keyring.write_failure = KeyringFailure { KeyringProblem::Locked, "Cannot create an item in a locked collection" };
    auto stored = set_now({ "new", 99 }, cache, open);
    ASSERT_FALSE(stored.has_value());
    // The message is built from the action and the kind of problem; the store's own sentence about
    // a locked collection does not appear in it.
    EXPECT_EQ(stored.error(), "Your session could not be saved in the keyring: the keyring is locked.");

    // This process goes on with the new token although the store still holds the old one, which is
    // what a program started later would read.
    EXPECT_EQ(get_now(cache, open).value(), (AuthToken { "new", 99 }));
    EXPECT_EQ(keyring.item, R"({"token":"old","expires_at":null})");
}

TEST_F(TokenCacheSemantics, ACorruptItemFailsEveryGetUntilReplaced)
{
    keyring.item = "not json";
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto token = get_now(cache, open);
        ASSERT_FALSE(token.has_value());
        EXPECT_TRUE(token.error().starts_with("Failed to parse stored token: ")) << token.error();
        EXPECT_FALSE(cache.token.has_value());
    }
    // Two attempts make two reads: a parse failure is not remembered, so an item repaired in the
    // meantime would be picked up.
    EXPECT_EQ(keyring.reads, 2);

    ASSERT_TRUE(set_now({ "fresh", 1 }, cache, open).has_value());
    // An empty cache over the same store behaves like a restarted program, so this get proves that
    // the item itself was replaced.
    TokenCache restarted;
    EXPECT_EQ(get_now(restarted, open).value(), (AuthToken { "fresh", 1 }));
}

TEST_F(TokenCacheSemantics, ACorruptItemThatIsClearedReadsAsNoToken)
{
    // Valid JSON with the wrong type for token counts as corrupt too. Clearing has to work
    // although the item cannot be parsed, since it is a way out of that state.
    keyring.item = R"({"token":1})";
    ASSERT_FALSE(get_now(cache, open).has_value());
    ASSERT_TRUE(clear_now(cache, open).has_value());
    EXPECT_EQ(get_now(cache, open).value(), std::nullopt);
}

// A read that fails on an opened entry is answered as a success without a token, while a store
// that cannot be opened is an error. The empty result is not kept, so the token turns up once the
// keyring can be read again.
TEST_F(TokenCacheSemantics, AReadFailureIsNoTokenAndIsNotCached)
{
    keyring.item = R"({"token":"stored"})";
    keyring.read_failure = KeyringFailure { KeyringProblem::UnlockCancelled, "Cannot get secret of a locked object" };
    EXPECT_EQ(get_now(cache, open).value(), std::nullopt);

    keyring.read_failure.reset();
    EXPECT_EQ(get_now(cache, open).value(), (AuthToken { "stored", std::nullopt }));
}

TEST_F(TokenCacheSemantics, AStoreThatCannotBeOpenedFailsEveryCommand)
{
    keyring.open_failure = KeyringFailure { KeyringProblem::Unavailable, "The name org.freedesktop.secrets was not provided by any .service files" };
    // The expected reason follows from KeyringProblem::Unavailable. The bus's wording given to the
    // fake must not show through.
    auto const reason = std::string("no Secret Service keyring (such as GNOME Keyring or KeePassXC) is running.");

    auto token = get_now(cache, open);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error(), "Your session could not be read from the keyring: " + reason);

    // The cache changes all the same: set fills it, clear empties it.
    auto stored = set_now({ "t", std::nullopt }, cache, open);
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "Your session could not be saved in the keyring: " + reason);
    EXPECT_EQ(cache.token, (AuthToken { "t", std::nullopt }));

    auto cleared = clear_now(cache, open);
    ASSERT_FALSE(cleared.has_value());
    EXPECT_EQ(cleared.error(), "Your session could not be removed from the keyring: " + reason);
    EXPECT_FALSE(cache.token.has_value());
}

TEST_F(TokenCacheSemantics, AFailedDeleteIsReportedAfterTheCacheIsEmptied)
{
    ASSERT_TRUE(set_now({ "t", std::nullopt }, cache, open).has_value());
    keyring.remove_failure = KeyringFailure { KeyringProblem::UnlockCancelled, "Prompt dismissed" };
    auto cleared = clear_now(cache, open);
    ASSERT_FALSE(cleared.has_value());
    EXPECT_EQ(cleared.error(), "Your session could not be removed from the keyring: the keyring is locked, and the prompt to unlock it was cancelled.");
    // The cache is empty although the delete failed and the fake still has its item, so the next
    // get would go to the store and find the token again.
    EXPECT_FALSE(cache.token.has_value());
}

// Keychain answers come later, through the main loop, and can overtake the
// cache: the cache and the item must still end as the last command left them.
TEST_F(TokenCacheSemantics, ASetWhileAReadIsOutIsNotUndoneByTheRead)
{
    // The read is started first and its answer held back, then the set changes the cache. When the
    // answer is released it brings "stored", but by then the cache holds "newer", which has to be
    // both kept and answered.
    keyring.item = R"({"token":"stored","expires_at":null})";
    keyring.deferred = true;
    std::optional<std::expected<std::optional<AuthToken>, std::string>> read;
    get_auth_token([&](auto answer) { read = std::move(answer); }, cache, open);
    std::optional<std::expected<void, std::string>> stored;
    set_auth_token({ "newer", 7 }, [&](auto answer) { stored = std::move(answer); }, cache, open);
    // The set is in the cache at once, while its write waits behind the read.
    EXPECT_EQ(cache.token, (AuthToken { "newer", 7 }));
    EXPECT_EQ(keyring.log, (std::vector<std::string> { "read" }));

    // Answering the read lets the queued write start, and its answer is held back in turn. That is
    // why a second release is needed before stored is filled.
    ASSERT_TRUE(keyring.release());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value(), (AuthToken { "newer", 7 })) << "the read answered what the set replaced";
    EXPECT_EQ(cache.token, (AuthToken { "newer", 7 }));
    ASSERT_TRUE(keyring.release());
    ASSERT_TRUE(stored.has_value() && stored->has_value());
    EXPECT_EQ(keyring.item, R"({"token":"newer","expires_at":7})");
}

TEST_F(TokenCacheSemantics, KeychainWritesRunOneAtATimeInTheOrderAskedFor)
{
    keyring.deferred = true;
    std::vector<std::string> answered;
    set_auth_token({ "first", 1 }, [&](auto) { answered.push_back("set first"); }, cache, open);
    clear_auth_token([&](auto) { answered.push_back("clear"); }, cache, open);
    set_auth_token({ "last", 3 }, [&](auto) { answered.push_back("set last"); }, cache, open);
    // The cache follows the commands at once, without waiting for the keyring, so it already holds
    // the last token while the first write is still out.
    EXPECT_EQ(cache.token, (AuthToken { "last", 3 }));
    // One operation is out at a time.
    EXPECT_EQ(keyring.waiting.size(), 1u);
    // A release answers one operation, which lets the next one start and queue its own answer.
    // Looping until release returns false therefore drains the whole chain.
    while (keyring.release()) { }
    // Operations are not merged: "first" is written and removed again even though "last" was asked
    // for before either finished.
    EXPECT_EQ(keyring.log, (std::vector<std::string> { R"(write {"token":"first","expires_at":1})", "remove", R"(write {"token":"last","expires_at":3})" }));
    EXPECT_EQ(answered, (std::vector<std::string> { "set first", "clear", "set last" }));
    EXPECT_EQ(keyring.item, R"({"token":"last","expires_at":3})");
}

// The text handed in with the problem contains an object path, which must not reach the message.
// KeyringProblem::Unavailable has its check in AStoreThatCannotBeOpenedFailsEveryCommand.
TEST(KeyringMessages, SayWhatFailedAndWhyWithoutTheStoresText)
{
    struct Case {
        KeyringProblem problem;
        char const* reason;
    };
    for (auto const& c : { Case { KeyringProblem::NoKeyring, "there is no keyring to keep it in." },
             Case { KeyringProblem::CreateCancelled, "there is no keyring yet, and the prompt to create one was cancelled." },
             Case { KeyringProblem::Locked, "the keyring is locked." },
             Case { KeyringProblem::UnlockCancelled, "the keyring is locked, and the prompt to unlock it was cancelled." },
             Case { KeyringProblem::Refused, "the keyring refused it." } }) {
        auto text = keyring_message(KeyringAction::Save, { c.problem, "Object does not exist at path /org/freedesktop/secrets/collection/login" });
        EXPECT_EQ(text, std::string("Your session could not be saved in the keyring: ") + c.reason);
        EXPECT_EQ(text.find("/org/freedesktop"), std::string::npos);
    }
}

// ---- The real Secret Service (gnome-keyring under scripts/test-env.sh) ----

std::string run(std::string const& command, std::string const& input = {})
{
    // With input the command is opened for writing, its output is not captured and the result is
    // empty. Without input its output is collected to the end.
    if (!input.empty()) {
        // pclose as the deleter waits for the command to exit, so once run returns, what it stored
        // can be looked up.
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
    // The attribute line is printed once for a matching item, so counting the lines counts the
    // items. 2>&1 takes in standard error as well, so the line is found whichever stream it goes
    // to.
    auto listing = run("secret-tool search --all service quorvel account auth_token 2>&1");
    int items = 0;
    // The condition moves at to the next match, and ++at then steps past its first character so
    // that the same match is not counted twice.
    for (std::size_t at = 0; (at = listing.find("attribute.account = auth_token", at)) != std::string::npos; ++at)
        ++items;
    return items;
}

// The item gets the same two attributes that stored_secret looks up, so it stands for the same
// entry. secret-tool takes the secret from its standard input.
void store_with_secret_tool(std::string const& secret)
{
    run("secret-tool store --label='written elsewhere' service quorvel account auth_token", secret);
}

class SecretServiceStore : public testing::Test {
protected:
    // These tests share the user's keyring and the AUTH_TOKEN cache, so both are emptied first. A
    // failed ASSERT here also keeps the test body from running when there is no Secret Service.
    void SetUp() override
    {
        auto cleared = clear_now();
        ASSERT_TRUE(cleared.has_value()) << "no Secret Service (run inside scripts/test-env.sh): " << cleared.error();
    }
    void TearDown() override { (void)clear_now(); }

    // A process that starts afresh and reads the keychain again.
    static std::expected<std::optional<AuthToken>, std::string> get_after_restart()
    {
        // AUTH_TOKEN would answer from memory; an empty cache forces the read to go to the
        // keyring.
        TokenCache fresh;
        return get_now(fresh);
    }
};

TEST_F(SecretServiceStore, SetWritesOneItemThatAnotherProcessReadsBack)
{
    ASSERT_TRUE(set_now({ "eyJ.first", 1767225600 }).has_value());
    EXPECT_EQ(stored_secret(), R"({"token":"eyJ.first","expires_at":1767225600})");

    ASSERT_TRUE(set_now({ "eyJ.second", std::nullopt }).has_value());
    EXPECT_EQ(stored_secret(), R"({"token":"eyJ.second","expires_at":null})");
    // Items are found by their attributes, so the second set has to replace the first item instead
    // of adding one beside it.
    EXPECT_EQ(stored_items(), 1);

    auto token = get_after_restart();
    ASSERT_TRUE(token.has_value()) << token.error();
    EXPECT_EQ(*token, (AuthToken { "eyJ.second", std::nullopt }));
}

TEST_F(SecretServiceStore, ClearDeletesTheItemAndClearingNothingSucceeds)
{
    // SetUp has just emptied the keyring, so this clear finds nothing to delete and must still
    // succeed.
    ASSERT_TRUE(clear_now().has_value());
    ASSERT_TRUE(set_now({ "t", 5 }).has_value());
    ASSERT_TRUE(clear_now().has_value());
    EXPECT_EQ(stored_items(), 0);
    // Asked through the shared cache and then through a new one, because the copy in memory and
    // the item both have to be gone.
    EXPECT_EQ(get_now().value(), std::nullopt);
    EXPECT_EQ(get_after_restart().value(), std::nullopt);
}

TEST_F(SecretServiceStore, AnItemWrittenElsewhereIsReadAndReplacedNotDuplicated)
{
    store_with_secret_tool(R"({"token":"from-elsewhere","expires_at":3,"issuer":"x"})");
    ASSERT_EQ(stored_items(), 1);
    EXPECT_EQ(get_after_restart().value(), (AuthToken { "from-elsewhere", 3 }));

    // Saving writes a complete new text, so the unknown issuer key is not carried over.
    ASSERT_TRUE(set_now({ "mine", std::nullopt }).has_value());
    EXPECT_EQ(stored_items(), 1);
    EXPECT_EQ(stored_secret(), R"({"token":"mine","expires_at":null})");
}

TEST_F(SecretServiceStore, ACorruptItemFailsEveryGetUntilItIsReplaced)
{
    store_with_secret_tool("definitely not json");
    for (int attempt = 0; attempt < 2; ++attempt) {
        // SetUp left the shared cache empty and a parse failure does not fill it, so the second
        // attempt reaches the keyring as well.
        auto token = get_now();
        ASSERT_FALSE(token.has_value());
        EXPECT_TRUE(token.error().starts_with("Failed to parse stored token: ")) << token.error();
    }
    ASSERT_TRUE(set_now({ "repaired", 10 }).has_value());
    EXPECT_EQ(get_after_restart().value(), (AuthToken { "repaired", 10 }));
}

TEST_F(SecretServiceStore, ASecretThatIsNotTextIsNoToken)
{
    // The bytes FF and FE do not occur in UTF-8. Such a secret is answered as no token, whereas
    // text that merely fails to parse is an error.
    store_with_secret_tool("\xff\xfe{\"token\":\"t\"}");
    auto token = get_after_restart();
    ASSERT_TRUE(token.has_value()) << token.error();
    EXPECT_EQ(*token, std::nullopt);
}

// The commands as the page calls them, on the process-wide cache.
TEST_F(SecretServiceStore, CommandsTakeThePagesArgumentsAndAnswerItsJson)
{
    EXPECT_EQ(command_now(get_auth_token_command, json::object()).value(), json(nullptr));

    // The page spells the argument expiresAt, while the stored text and the answer use expires_at.
    // A successful set answers null.
    ASSERT_EQ(command_now(set_auth_token_command, { { "token", "abc" }, { "expiresAt", 1767225600 } }).value(), json(nullptr));
    EXPECT_EQ(command_now(get_auth_token_command, json::object()).value(), (json { { "token", "abc" }, { "expires_at", 1767225600 } }));

    // Leaving the expiry out and passing null mean the same: both are stored and answered as an
    // explicit null.
    for (auto const& without_expiry : { json { { "token", "def" } }, json { { "token", "def" }, { "expiresAt", nullptr } } }) {
        ASSERT_EQ(command_now(set_auth_token_command, without_expiry).value(), json(nullptr));
        EXPECT_EQ(stored_secret(), R"({"token":"def","expires_at":null})");
        EXPECT_EQ(command_now(get_auth_token_command, json::object()).value(), (json { { "token", "def" }, { "expires_at", nullptr } }));
    }

    ASSERT_EQ(command_now(clear_auth_token_command, json::object()).value(), json(nullptr));
    EXPECT_EQ(command_now(get_auth_token_command, json::object()).value(), json(nullptr));
    EXPECT_EQ(stored_items(), 0);
}

TEST_F(SecretServiceStore, BadArgumentsAreRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(set_now({ "kept", 1 }).has_value());
    struct Case {
        json args;
        char const* key;
    };
    // The last number is one past the int64 maximum and needs the ull suffix to be written at all.
    // An error has to name both the argument and the command.
    for (auto const& c : { Case { json::object(), "token" }, Case { { { "token", nullptr } }, "token" },
             Case { { { "token", 42 } }, "token" }, Case { { { "token", "x" }, { "expiresAt", 1.5 } }, "expiresAt" },
             Case { { { "token", "x" }, { "expiresAt", "1" } }, "expiresAt" },
             Case { { { "token", "x" }, { "expiresAt", 9223372036854775808ull } }, "expiresAt" } }) {
        auto answer = command_now(set_auth_token_command, c.args);
        ASSERT_FALSE(answer.has_value()) << c.args.dump();
        EXPECT_NE(answer.error().find(c.key), std::string::npos) << answer.error();
        EXPECT_NE(answer.error().find("set_auth_token"), std::string::npos) << answer.error();
    }
    // The cache and the item are checked separately, since a refusal that came too late could have
    // changed one and not the other.
    EXPECT_EQ(command_now(get_auth_token_command, json::object()).value(), (json { { "token", "kept" }, { "expires_at", 1 } }));
    EXPECT_EQ(stored_secret(), R"({"token":"kept","expires_at":1})");
}

// Registered a second time with the session bus pointed at nothing.
TEST(WithoutSecretService, EveryCommandFailsWithTheStoresText)
{
    char const* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // getenv gives null for an unset variable, and building a string_view from null is undefined,
    // so that is tested first. The exact address is required because a working keyring would make
    // the expected failures below untrue.
    if (!bus || std::string_view(bus) != "unix:path=/nonexistent/quorvel-no-bus")
        GTEST_SKIP() << "runs as its own test entry, with no session bus";

    // Said in words, without the bus's own text.
    auto const reason = std::string("no Secret Service keyring (such as GNOME Keyring or KeePassXC) is running.");
    // A new, empty cache makes get try the keyring instead of answering from what another test
    // left behind.
    TokenCache cache;
    auto token = get_now(cache);
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error(), "Your session could not be read from the keyring: " + reason);
    auto stored = set_now({ "t", std::nullopt }, cache);
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "Your session could not be saved in the keyring: " + reason);
    // The failed set has left "t" in the cache. Clearing still goes to the keyring and reports its
    // own failure, worded for the removal.
    auto cleared = clear_now(cache);
    ASSERT_FALSE(cleared.has_value());
    EXPECT_EQ(cleared.error(), "Your session could not be removed from the keyring: " + reason);
}

}
