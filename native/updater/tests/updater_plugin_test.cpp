// The updater plugin as the pages call it, through the permission check,
// against a loopback server and packages signed by the real minisign.
#include "updater_plugin.h"

#include "manifest.h"
#include "minisign.h"

#include "config/permission_lists.h"
#include "platform/core/commands.h"
#include "platform/headless/headless_application.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace quorvel;
using namespace quorvel::updater;
using namespace quorvel::updater::testing;
using platform::Json;
namespace fs = std::filesystem;

namespace {

// A prerelease, so the tests can offer beta.16 as older and 0.2.0 as newer.
constexpr char const* current_version = "0.1.0-beta.17";
// The event name passed as onEvent; progress() collects the events sent under it.
constexpr char const* channel = "bridge-channel://updater/1-test";

// Gives each test an installed old tree, a signed package of a new program, and a server offering
// it as 0.2.0. A test changes what is served through serve_package() or publish(), builds the
// plugin with start(), then sends it commands through call() or update(). Nothing works before
// start(), since it creates the registry and the command handler.
class UpdaterPlugin : public ::testing::Test {
protected:
    // The keys are made once and shared by all the tests. Without minisign the pointers stay null,
    // and SetUp skips each test before it can use them.
    static void SetUpTestSuite()
    {
        if (!has_minisign())
            return;
        s_keys = new TemporaryFolder;
        s_key = new SigningKey(s_keys->path() / "release");
        s_other = new SigningKey(s_keys->path() / "other");
    }
    static void TearDownTestSuite()
    {
        // Deleting null pointers does nothing, so this also holds when no keys were made.
        delete s_key;
        delete s_other;
        delete s_keys;
    }

    // The tests that run through a table call this again before each case, so it must put back all
    // that a case may change: the tree, the package, its signature and both served answers.
    void SetUp() override
    {
        if (!has_minisign())
            GTEST_SKIP() << "minisign is not installed (scripts/install-deps.sh installs it)";
        m_tree = m_folder.path() / "prefix";
        lay_down_tree(m_tree, "old program");
        m_package = make_package(m_folder.path(), "new program");
        // Signing needs the finished package, and publish() puts this signature into the manifest,
        // so the three steps keep this order.
        m_signature = s_key->sign(m_package);
        serve_package(read_file(m_package));
        publish(Json::object());
    }

    void serve_package(std::string bytes, bool announce_length = true)
    {
        // The address stays the same whatever is served, so a test can swap the bytes while the
        // manifest and its signature still describe the old ones.
        m_server.set("/quorvel.tar.gz", { .body = std::move(bytes), .announce_length = announce_length });
    }

    // The manifest with these members replaced.
    void publish(Json changes)
    {
        Json manifest = {
            { "version", "0.2.0" },
            { "notes", "Faster kanban" },
            { "pub_date", "2026-12-01T10:00:00Z" },
            { "platforms", { { std::string(current_platform()), { { "url", m_server.url("/quorvel.tar.gz") }, { "signature", base64(m_signature) } } } } },
        };
        // Only top-level members are merged: a new "platforms" replaces the whole object, so a
        // case that changes one signature has to give the address again.
        manifest.update(changes);
        m_server.set("/releases/latest.json", { .body = manifest.dump() });
    }

    // The plugin as the program registers it, with these settings.
    void start(std::optional<std::string> public_key = {}, std::optional<Json> endpoints = {})
    {
        // Drops the registry of an earlier start() together with its plugin, so each case of a
        // table begins with a newly made one.
        m_registry.emplace();
        // The program path need not exist: the tree is given separately, and that is where the
        // update goes.
        ASSERT_TRUE(m_registry->add(updater_plugin({ .current_version = current_version, .program = "/nonexistent/bin/quorvel", .tree = m_tree })));
        auto lists = config::permission_list();
        ASSERT_TRUE(lists) << lists.error();
        // The program's own permission lists are used, so a command missing from them would fail
        // here as it would for a page.
        m_registry->set_permissions(*lists);
        // Only an argument left out falls back to the working setting; one that is given is passed
        // on unchanged, even if it is empty.
        m_registry->setup(m_app, { { "updater", { { "endpoints", endpoints.value_or(Json::array({ m_server.url("/releases/latest.json") })) }, { "pubkey", public_key.value_or(s_key->public_key_setting()) } } } });
        // Looks m_registry up at each call, so the handler reaches the current registry.
        m_app.set_command_handler([this](platform::Invocation invocation, platform::Reply reply) {
            m_registry->dispatch(m_app, std::move(invocation), std::move(reply), nullptr);
        });
    }

    platform::CommandResult call(std::string const& command, Json args = Json::object(), std::string const& window = "main")
    {
        return m_app.invoke(window, "plugin:updater|" + command, std::move(args), std::chrono::seconds(30));
    }

    // Checks, then downloads and installs what was offered.
    std::string update()
    {
        // Keeps three outcomes apart: an error from the check, a null answer meaning there is
        // nothing to offer, and an offer whose rid is handed on to the installation.
        auto offered = call("check");
        if (!offered)
            return offered.error();
        if (offered->is_null())
            return "no update";
        auto installed = call("download_and_install", { { "rid", (*offered)["rid"] }, { "onEvent", channel } });
        return installed ? "installed" : installed.error();
    }

    std::vector<Json> progress()
    {
        std::vector<Json> events;
        // Holds all the events since the last clear_events(), in order, and expects each one to be
        // addressed to the main window alone.
        for (auto const& event : m_app.events_named(channel)) {
            EXPECT_EQ(event.target, std::optional<std::string>("main"));
            events.push_back(event.payload);
        }
        return events;
    }

    static inline TemporaryFolder* s_keys = nullptr;
    static inline SigningKey* s_key = nullptr;
    static inline SigningKey* s_other = nullptr;

    // Members are destroyed in reverse order: the registry goes before the application it was set
    // up with, and the folder goes last, after everything that may still use its files.
    TemporaryFolder m_folder;
    fs::path m_tree;
    fs::path m_package;
    std::string m_signature;
    HttpServer m_server;
    platform::headless::HeadlessApplication m_app;
    std::optional<platform::PluginRegistry> m_registry;
};

}

TEST_F(UpdaterPlugin, OffersANewerVersionAndInstallsItsVerifiedPackage)
{
    start();
    auto offered = call("check");
    ASSERT_TRUE(offered) << offered.error();
    // The first offer of a new plugin has the id 1. The manifest's "notes" arrive as "body" and
    // its "pub_date" as "date".
    EXPECT_EQ(offered->dump(), Json({ { "rid", 1 }, { "currentVersion", current_version }, { "version", "0.2.0" }, { "date", "2026-12-01T10:00:00Z" }, { "body", "Faster kanban" } }).dump());

    auto installed = call("download_and_install", { { "rid", 1 }, { "onEvent", channel } });
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_TRUE(installed->is_null());
    // Byte for byte what a fresh `make install` of the new program lays down there.
    auto updated = snapshot(m_tree);
    fs::remove_all(m_tree);
    lay_down_tree(m_tree, "new program");
    EXPECT_EQ(updated, snapshot(m_tree));

    // Started with the length, the pieces adding up to it, Finished last.
    auto events = progress();
    // At least Started, one Progress and Finished; front() and back() below rely on there being
    // events.
    ASSERT_GE(events.size(), 3u);
    auto size = fs::file_size(m_package);
    EXPECT_EQ(events.front().dump(), Json({ { "event", "Started" }, { "data", { { "contentLength", size } } } }).dump());
    EXPECT_EQ(events.back().dump(), Json({ { "event", "Finished" } }).dump());
    std::uint64_t received = 0;
    // Leaves out the first and the last event: of five, the pieces are those at 1, 2 and 3.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "Progress");
        received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(received, size);

    // One update per process: a second check installs nothing more.
    auto again = call("check");
    // The running program still has its old version, so the check goes on offering the update, and
    // the refusal has to come from the installation.
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(call("download_and_install", { { "rid", (*again)["rid"] } }).error(), "An update is already installed; restart the program to use it");
    // A count of one shows that the second attempt was refused before anything was downloaded.
    EXPECT_EQ(m_server.requests("/quorvel.tar.gz"), 1);
}

TEST_F(UpdaterPlugin, APackageWithoutAnnouncedLengthStartsWithNone)
{
    serve_package(read_file(m_package), false);
    start();
    EXPECT_EQ(update(), "installed");
    auto events = progress();
    ASSERT_FALSE(events.empty());
    // An unknown length is null, not 0, so a page can tell it from an empty package.
    EXPECT_EQ(events.front().dump(), R"({"event":"Started","data":{"contentLength":null}})");
}

TEST_F(UpdaterPlugin, RefusesEveryPackageItCannotTrustAndChangesNothing)
{
    // Each case starts from a package of its own: these read the one in place.
    auto flipped = [&] {
        // One bit changes and the length does not, so the download itself succeeds and only the
        // signature can give the change away.
        auto bytes = read_file(m_package);
        bytes[bytes.size() / 2] ^= 0x01;
        return bytes;
    };
    auto edited_comment = [&] {
        // The search starts with a line break because the file's first line, "untrusted comment:
        // ", holds the same words. Both signatures are kept and only the comment between them
        // changes, so the package still matches while the comment does not.
        auto at = m_signature.find("\ntrusted comment: ");
        auto end = m_signature.find('\n', at + 1);
        return m_signature.substr(0, at) + "\ntrusted comment: timestamp:1\tfile:quorvel-9.9.9.tar.gz" + m_signature.substr(end);
    };
    // The expected message names both keys by id, so they are parsed from the same settings text
    // the plugin gets.
    auto other = *updater::parse_public_key(s_other->public_key_setting());
    auto ours = *updater::parse_public_key(s_key->public_key_setting());

    // arrange runs only when its case comes up, so whatever it signs or reads is the package that
    // SetUp has just made.
    struct Case {
        char const* what;
        std::function<void()> arrange;
        std::string expected;
    };
    // Each case spoils one thing and leaves the rest valid, so the message shows which check
    // refused it. The legacy signature also carries a comment that names no release, and the form
    // is what gets reported. Plain http is refused only for the foreign host; the other cases
    // download over http from the loopback.
    std::vector<Case> cases {
        { "a flipped byte", [&] { serve_package(flipped()); }, "The update's signature does not match its package" },
        { "another key", [&] { publish({ { "platforms", { { std::string(current_platform()), { { "url", m_server.url("/quorvel.tar.gz") }, { "signature", base64(s_other->sign(m_package)) } } } } } }); },
            "The update is signed with key " + key_id_text(other.key_id) + ", not with the updater's key " + key_id_text(ours.key_id) },
        { "an edited trusted comment", [&] { publish({ { "platforms", { { std::string(current_platform()), { { "url", m_server.url("/quorvel.tar.gz") }, { "signature", base64(edited_comment()) } } } } } }); },
            "The update's trusted comment does not match its signature" },
        { "a legacy signature", [&] { publish({ { "platforms", { { std::string(current_platform()), { { "url", m_server.url("/quorvel.tar.gz") }, { "signature", base64(s_key->sign(m_package, "legacy", true)) } } } } } }); },
            "The update is signed in minisign's legacy form, which is not accepted; sign it again with a current minisign" },
        { "an older version", [&] { publish({ { "version", "0.1.0-beta.16" } }); }, "no update" },
        { "the same version", [&] { publish({ { "version", current_version } }); }, "no update" },
        { "an http address elsewhere", [&] { publish({ { "platforms", { { std::string(current_platform()), { { "url", "http://updates.example/quorvel.tar.gz" }, { "signature", base64(m_signature) } } } } } }); },
            "The update address \"http://updates.example/quorvel.tar.gz\" is refused: updates are fetched over https only" },
        { "a missing package", [&] { m_server.set("/quorvel.tar.gz", { .status = 404, .body = "gone" }); }, "The update package could not be downloaded: the server answered 404" },
        { "no package for this machine", [&] { publish({ { "platforms", { { "darwin-aarch64", { { "url", m_server.url("/quorvel.tar.gz") }, { "signature", base64(m_signature) } } } } } }); },
            "The update manifest has no package for " + std::string(current_platform()) },
        { "a manifest that is not JSON", [&] { m_server.set("/releases/latest.json", { .body = "<html>" }); }, "The update manifest is not a JSON object" },
    };
    for (auto const& [what, arrange, expected] : cases) {
        // SetUp undoes the last case's change, so arrange must come after it or its own change
        // would be overwritten. The snapshot comes just before the update, the only step that
        // could alter the tree.
        SetUp();
        arrange();
        start();
        auto before = snapshot(m_tree);
        EXPECT_EQ(update(), expected) << what;
        EXPECT_EQ(snapshot(m_tree), before) << what;
        // Started and Progress may well have been sent before a refusal; Finished must not be,
        // since a page would take it for a package that passed.
        for (auto const& event : progress())
            EXPECT_NE(event["event"], "Finished") << what;
        // Otherwise the next case would find this one's events in progress().
        m_app.clear_events();
    }
}

TEST_F(UpdaterPlugin, WithoutAKeyOrAnEndpointThereIsNeverAnUpdate)
{
    auto before = snapshot(m_tree);
    // Each pair leaves out one of the two settings and keeps the other valid, so either one
    // missing is enough to stop updates.
    for (auto const& [key, endpoints] : std::vector<std::pair<std::string, Json>> {
             { "", Json::array({ m_server.url("/releases/latest.json") }) },
             { s_key->public_key_setting(), Json::array() },
         }) {
        start(key, endpoints);
        // Both settings lead to a null answer, not an error, so a page sees the same as when it is
        // up to date.
        EXPECT_EQ(update(), "no update");
        // Nor can a page install by guessing an id.
        EXPECT_EQ(call("download_and_install", { { "rid", 1 } }).error(), "No update with that id: ask the updater to check first");
    }
    // Not even the manifest was asked for: the settings are judged before any request goes out.
    EXPECT_EQ(m_server.requests("/releases/latest.json"), 0);
    EXPECT_EQ(snapshot(m_tree), before);
}

TEST_F(UpdaterPlugin, OnlyMainStartsTheUpdateAndTheOtherWindowsNeverHoldItBack)
{
    start();
    auto before = snapshot(m_tree);
    // The hidden windows may ask, but not download or install, and take nothing from main.
    for (auto const* window : { "quick-add", "focus-bar" }) {
        // Each window gets a real offer, so the refusals below are due to the window and not to an
        // unknown id.
        auto offered = call("check", Json::object(), window);
        ASSERT_TRUE(offered) << offered.error();
        for (auto const* command : { "download_and_install", "download", "install" })
            EXPECT_EQ(call(command, { { "rid", (*offered)["rid"] }, { "onEvent", channel } }, window).error(),
                "Updates are downloaded and installed by the main window only")
                << command << " from " << window;
    }
    // The refusal comes before the download, not after it: the package was never requested, and
    // main got no progress events for an update it had not started.
    EXPECT_EQ(m_server.requests("/quorvel.tar.gz"), 0);
    EXPECT_EQ(snapshot(m_tree), before);
    EXPECT_TRUE(m_app.events_named(channel).empty());

    // Main's two calls at once lead to one installation; a hidden window's call meanwhile changes nothing.
    auto offered = call("check");
    ASSERT_TRUE(offered) << offered.error();
    std::vector<std::pair<std::string, platform::CommandResult>> answers;
    for (auto const* window : { "main", "quick-add", "main" }) {
        // Dispatched directly because call() waits for its answer, and these three have to
        // overlap. Each reply is passed to the main thread, where run_until reads the vector, so
        // the vector needs no lock. The window is captured by value because the loop variable
        // changes.
        m_registry->dispatch(m_app, { .window_label = window, .command = "plugin:updater|download_and_install", .args = { { "rid", (*offered)["rid"] } } },
            [&, window](platform::CommandResult result) { m_app.run_on_main([&answers, window, result] { answers.emplace_back(window, result); }); }, nullptr);
    }
    ASSERT_TRUE(m_app.run_until([&] { return answers.size() == 3; }, std::chrono::seconds(30)));
    // Grouped by window, because the answers may come in another order than the calls.
    std::map<std::string, std::vector<std::string>> outcomes;
    for (auto const& [window, result] : answers)
        outcomes[window].push_back(result ? "installed" : result.error());
    // Either of main's calls may be answered first. Sorting fixes the order: the refusal begins
    // with a capital "A", which sorts before "installed".
    std::ranges::sort(outcomes["main"]);
    EXPECT_EQ(outcomes["main"], (std::vector<std::string> { "An update is already being downloaded or installed", "installed" }));
    EXPECT_EQ(outcomes["quick-add"], (std::vector<std::string> { "Updates are downloaded and installed by the main window only" }));
    // The refused call did not fetch the package a second time.
    EXPECT_EQ(m_server.requests("/quorvel.tar.gz"), 1);
    EXPECT_EQ(read_file(m_tree / "bin/quorvel"), "new program");
}

TEST_F(UpdaterPlugin, DownloadThenInstallAreTheTwoHalves)
{
    start();
    auto offered = call("check");
    ASSERT_TRUE(offered) << offered.error();
    // Refused while nothing is downloaded, but the offer survives: the same id is used for the
    // download and the installation below.
    EXPECT_EQ(call("install", { { "rid", (*offered)["rid"] } }).error(), "The update is not downloaded yet");
    auto downloaded = call("download", { { "rid", (*offered)["rid"] }, { "onEvent", channel } });
    ASSERT_TRUE(downloaded) << downloaded.error();
    EXPECT_EQ(read_file(m_tree / "bin/quorvel"), "old program") << "a download alone changes nothing";
    // Finished belongs to the download, so it arrives while the old program is still in place.
    EXPECT_EQ(progress().back()["event"], "Finished");
    auto installed = call("install", { { "rid", (*offered)["rid"] } });
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(m_tree / "bin/quorvel"), "new program");
}

TEST_F(UpdaterPlugin, InstallsOnlyThePackageSignedForTheOfferedReleaseOfThisPlatform)
{
    // Picks a platform this machine is not: on linux-x86_64 it gives linux-aarch64, and the other
    // way round.
    auto other_platform = current_platform() == "linux-aarch64" ? std::string("linux-x86_64") : std::string("linux-aarch64");
    // An older release, validly signed when it was published.
    auto old_folder = m_folder.path() / "old-release";
    // In a folder of its own, because make_package always uses the same file names and would
    // overwrite m_package. SetUp does not touch it, so it stays the same through all the cases.
    auto old_package = make_package(old_folder, "released program 0.0.1");

    // The manifest's version and the signed comment are set apart from each other, since the cases
    // are about the two disagreeing. The package is a pointer because SetUp makes the file anew
    // under the same path.
    struct Case {
        char const* what;
        std::string manifest_version;
        std::filesystem::path const* package;
        std::string comment;
        std::string expected;
    };
    // Every signature here is made with the updater's own key and fits its package, so the
    // signature check passes and the comment alone decides. In the first case 9.9.9 is newer than
    // the running version and gets offered, but the signed comment says 0.0.1. The last case
    // offers 9.9.9 again with a comment that agrees, which shows that the number itself is no
    // obstacle.
    std::vector<Case> cases {
        { "the old release replayed under a newer manifest version", "9.9.9", &old_package, release_comment("0.0.1"),
            "The update package is signed as version 0.0.1, not as the offered 9.9.9" },
        { "another platform's package under this platform's key", "0.2.0", &m_package, release_comment("0.2.0", other_platform),
            "The update package is signed for " + other_platform + ", not for " + std::string(current_platform()) },
        { "a comment without a version", "0.2.0", &m_package, "quorvel " + std::string(current_platform()),
            "The update's signed comment \"quorvel " + std::string(current_platform()) + "\" does not name a release in the form \"quorvel <version> <platform>\"" },
        { "minisign's own default comment", "0.2.0", &m_package, "timestamp:1765000000\tfile:quorvel.tar.gz",
            "The update's signed comment \"timestamp:1765000000\tfile:quorvel.tar.gz\" does not name a release in the form \"quorvel <version> <platform>\"" },
        { "another spelling of the version", "0.2.0", &m_package, "quorvel v0.2.0 " + std::string(current_platform()),
            "The update's signed comment \"quorvel v0.2.0 " + std::string(current_platform()) + "\" does not name a release in the form \"quorvel <version> <platform>\"" },
        { "the release the manifest names", "9.9.9", &m_package, release_comment("9.9.9"), "installed" },
    };
    for (auto const& [what, version, package, comment, expected] : cases) {
        SetUp();
        // Both the served bytes and the signature come from the case's package, after SetUp has
        // put the default ones in place. Serving one package with the other's signature would fail
        // earlier, on the signature.
        serve_package(read_file(*package));
        publish({ { "version", version },
            { "platforms", { { std::string(current_platform()), { { "url", m_server.url("/quorvel.tar.gz") }, { "signature", base64(s_key->sign(*package, comment)) } } } } } });
        start();
        auto before = snapshot(m_tree);
        EXPECT_EQ(update(), expected) << what;
        // An accepted case must really change the program; a refused one must leave every file as
        // it was and never report Finished.
        if (expected == "installed") {
            EXPECT_EQ(read_file(m_tree / "bin/quorvel"), "new program") << what;
        } else {
            EXPECT_EQ(snapshot(m_tree), before) << what;
            for (auto const& event : progress())
                EXPECT_NE(event["event"], "Finished") << what;
        }
        m_app.clear_events();
    }
}
