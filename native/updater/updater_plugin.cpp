/*
 * Lets pages look for a newer release, fetch it and put it in place of the running program's tree.
 * One shared State, filled at setup, links the commands: check stores each newer release as an
 * Offer under a numeric id, and the other commands find it by that id. Their handlers test the
 * arguments and claim the phase first, then run_update does the slow work on the pool, gives the
 * phase back and answers. A download on its own leaves its package in the Offer, where a later
 * install picks it up.
 */
#include "updater_plugin.h"

#include "fetch.h"
#include "manifest.h"
#include "minisign.h"
#include "package.h"
#include "platform/core/commands.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

namespace quorvel::updater {

using platform::Application;
using platform::Invocation;
using platform::Json;
using platform::Reply;

namespace {

    // claim moves Idle to Busy, and release moves Busy to Installed or back to Idle. Nothing leads
    // out of Installed, so it lasts as long as the process.
    enum class Phase { Idle, Busy, Installed };

    // Shared between the map and a running job. The release is not changed once stored and is read
    // without the lock; the package is read and written under State::mutex.
    struct Offer {
        Release release;
        // The package once downloaded and verified.
        std::optional<std::string> package;
    };

    // Options, version, endpoints and key are written while the plugin is built and set up, then
    // read without a lock from pool threads, so setup must be over before the first command. The
    // members from the mutex down are touched only under it.
    struct State {
        UpdaterOptions options;
        // Empty when the version text did not parse. download_verified dereferences it untested:
        // an offer exists only after check found it filled.
        std::optional<config::SemanticVersion> current;
        std::vector<std::string> endpoints;
        std::string public_key;

        std::mutex mutex;
        std::map<std::int64_t, std::shared_ptr<Offer>> offers;
        // Each stored offer takes a new id and none is erased, so two checks that find a release
        // give 1 and 2, and both stay usable.
        std::int64_t next_rid { 1 };
        Phase phase { Phase::Idle };
    };

    // The window that shows the update to the user and drives it. The hidden
    // windows may ask whether one exists, but neither start the one update of
    // the process nor keep main from it.
    constexpr std::string_view update_window = "main";

    // Takes the one update of this process for the caller, or says why not.
    std::expected<void, std::string> claim(State& state, Invocation const& invocation)
    {
        if (invocation.window_label != update_window)
            return std::unexpected(std::string("Updates are downloaded and installed by the main window only"));
        // Test and change share one lock; otherwise two calls could both see Idle and both go on.
        std::lock_guard lock(state.mutex);
        if (state.phase == Phase::Busy)
            return std::unexpected(std::string("An update is already being downloaded or installed"));
        if (state.phase == Phase::Installed)
            return std::unexpected(std::string("An update is already installed; restart the program to use it"));
        state.phase = Phase::Busy;
        return {};
    }

    // Pairs with a successful claim. A failure or a plain download returns to Idle, so the page
    // may try again.
    void release(State& state, bool installed)
    {
        std::lock_guard lock(state.mutex);
        state.phase = installed ? Phase::Installed : Phase::Idle;
    }

    // Hands out a shared pointer copied under the lock, so the job can go on using the offer while
    // a check adds others to the map.
    std::expected<std::shared_ptr<Offer>, std::string> offer_of(State& state, Invocation const& invocation)
    {
        auto rid = platform::argument<std::int64_t>(invocation, "rid");
        if (!rid)
            return std::unexpected(rid.error());
        std::lock_guard lock(state.mutex);
        auto it = state.offers.find(*rid);
        if (it == state.offers.end())
            return std::unexpected(std::string("No update with that id: ask the updater to check first"));
        return it->second;
    }

    // The progress notifications of one download, to the calling window.
    class Progress {
    public:
        // Keeps a reference to the application, which must outlive this object and the calls it
        // posts. Without an event name every send does nothing.
        Progress(Application& app, std::string window, std::optional<std::string> event)
            : m_app(app)
            , m_window(std::move(window))
            , m_event(std::move(event))
        {
        }

        void started(std::optional<std::uint64_t> length)
        {
            send({ { "event", "Started" }, { "data", { { "contentLength", length ? Json(*length) : Json() } } } });
        }

        // Pieces arrive every few kilobytes; the page hears of them at most every 50 ms.
        void received(std::size_t bytes)
        {
            // With pieces of 4096 bytes at 0, 20 and 60 ms and the first one sent at once, the
            // second only adds to m_pending and the third sends 8192. No byte is dropped, so the
            // chunk lengths add up to the total after a last flush.
            m_pending += bytes;
            auto now = std::chrono::steady_clock::now();
            if (now - m_last >= std::chrono::milliseconds(50))
                flush(now);
        }

        // Also called by download_verified when the fetch ends, for the remainder that came within
        // the last 50 ms. With nothing pending no event goes out, so the page never gets a chunk
        // length of 0.
        void flush(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now())
        {
            if (m_pending == 0)
                return;
            send({ { "event", "Progress" }, { "data", { { "chunkLength", m_pending } } } });
            m_pending = 0;
            m_last = now;
        }

        void finished() { send({ { "event", "Finished" } }); }

    private:
        // The posted call may run after this object is gone, so it owns copies of the window label
        // and event name and takes over the payload.
        void send(Json payload)
        {
            // From the main thread, in the order sent, ahead of the command's answer.
            if (m_event)
                m_app.run_on_main([&app = m_app, window = m_window, event = *m_event, payload = std::move(payload)] { app.emit_to(window, event, payload); });
        }

        Application& m_app;
        std::string m_window;
        std::optional<std::string> m_event;
        std::uint64_t m_pending { 0 };
        std::chrono::steady_clock::time_point m_last {};
    };

    // The view may point into state.options, so it must not outlive the State.
    std::string_view platform_of(State const& state)
    {
        return state.options.platform.empty() ? current_platform() : std::string_view(state.options.platform);
    }

    // The outer error means the argument could not be read; an empty inner value means the page
    // wants no progress events.
    std::expected<std::optional<std::string>, std::string> event_of(Invocation const& invocation)
    {
        return platform::optional_argument<std::string>(invocation, "onEvent");
    }

    // Fetches the offered package and checks its signature; nothing on disk changes.
    std::expected<std::string, std::string> download_verified(State& state, Offer const& offer, Progress& progress, std::stop_token stop)
    {
        // Key and signature are parsed before the fetch, so a malformed one is reported without
        // downloading a package that may be hundreds of megabytes.
        auto key = parse_public_key(state.public_key);
        if (!key)
            return std::unexpected(key.error());
        auto signature = parse_signature(offer.release.signature);
        if (!signature)
            return std::unexpected(signature.error());
        auto fetched = fetch(offer.release.url, state.options.package_limit, std::move(stop), {
            .started = [&](std::optional<std::uint64_t> length) { progress.started(length); },
            .received = [&](std::size_t bytes) { progress.received(bytes); },
        });
        // Comes before the error test, so the page also hears of the last bytes of a fetch that
        // failed midway.
        progress.flush();
        if (!fetched)
            return std::unexpected(fetched.error());
        if (fetched->status != 200)
            return std::unexpected("The update package could not be downloaded: the server answered " + std::to_string(fetched->status));
        // Only a view of the fetched body, which must stay where it is until the last check below
        // has used it.
        auto bytes = std::span(reinterpret_cast<std::uint8_t const*>(fetched->body.data()), fetched->body.size());
        // The signature is checked before read_package parses anything, so the parser gets only
        // bytes that match the key.
        if (auto verified = verify(*key, *signature, bytes); !verified)
            return std::unexpected(verified.error());
        // The signature vouches for a release only as its trusted comment names it.
        if (auto named = check_signed_release(signature->trusted_comment, offer.release, platform_of(state), *state.current); !named)
            return std::unexpected(named.error());
        // A signed package that is not a tree this program can install is refused before anything changes.
        if (auto files = read_package(bytes); !files)
            return std::unexpected(files.error());
        // The body is a member, not a local variable, so a plain return would copy the whole
        // package.
        return std::move(fetched->body);
    }

    // The handlers call this before claim, so an unknown tree is reported while the phase is still
    // untouched.
    std::expected<std::filesystem::path, std::string> tree_of(State const& state)
    {
        if (state.options.tree)
            return *state.options.tree;
        return installed_tree(state.options.program);
    }

    // Reads the package again, because download_verified used its own reading only as a test and
    // handed on the raw bytes.
    std::expected<void, std::string> install_verified(std::string const& package, std::filesystem::path const& tree)
    {
        auto files = read_package(std::span(reinterpret_cast<std::uint8_t const*>(package.data()), package.size()));
        if (!files)
            return std::unexpected(files.error());
        return install_package(*files, tree);
    }

    // Asks the endpoints in order and stops at the first usable answer; an unreachable server, an
    // unexpected status or an unreadable manifest moves on to the next. If the first answers 500
    // and the second 204, the result is null and the 500 is forgotten.
    std::expected<Json, std::string> check(State& state, std::stop_token stop)
    {
        if (!state.current)
            return std::unexpected("The program's version \"" + state.options.current_version + "\" is not a semantic version");
        // The parsed key is not used here; a bad one is reported now instead of after the user has
        // accepted an offer.
        if (auto key = parse_public_key(state.public_key); !key)
            return std::unexpected(key.error());
        // Keeps only the latest failure, which is returned when no endpoint gave a usable answer.
        std::string failure;
        for (auto const& endpoint : state.endpoints) {
            auto fetched = fetch(endpoint, state.options.manifest_limit, stop);
            if (!fetched) {
                failure = fetched.error();
                continue;
            }
            if (fetched->status == 204)
                return Json();
            if (fetched->status != 200) {
                failure = "The update server " + endpoint + " answered " + std::to_string(fetched->status);
                continue;
            }
            auto release = parse_manifest(fetched->body, platform_of(state));
            if (!release) {
                failure = release.error();
                continue;
            }
            // Equal counts as not newer: a program at 1.4.0 gets null for 1.4.0 and 1.3.9, and an
            // offer for 1.4.1. Either way the remaining endpoints are not asked.
            if (!(release->version > *state.current))
                return Json();
            // A refused package address ends the whole check with an error; it does not fall
            // through to the next endpoint.
            if (auto allowed = check_address(release->url); !allowed)
                return std::unexpected(allowed.error());
            Json answer = Json::object();
            // Guards the id counter and the map, since several checks may run on the pool at once.
            std::lock_guard lock(state.mutex);
            auto rid = state.next_rid++;
            answer["rid"] = rid;
            answer["currentVersion"] = state.current->to_string();
            answer["version"] = release->version_text;
            answer["date"] = release->date ? Json(*release->date) : Json();
            answer["body"] = release->notes ? Json(*release->notes) : Json();
            // Must stay after the answer is filled in, because the move empties the release that
            // the version, date and notes were read from.
            state.offers[rid] = std::make_shared<Offer>(Offer { .release = std::move(*release) });
            return answer;
        }
        return std::unexpected(failure.empty() ? std::string("No update server answered") : failure);
    }

    // Runs the work of a claimed update on the pool and answers the page with its outcome.
    void run_update(Application& app, std::shared_ptr<State> state, Reply reply,
        std::function<std::expected<bool, std::string>(std::stop_token)> work)
    {
        // The job holds the State by shared pointer and takes over reply and work, as the handler
        // has returned by the time it runs. The work returns true for installed, false for
        // downloaded only, or an error.
        app.task_pool().post([state, reply = std::move(reply), work = std::move(work), stop = app.task_pool().stop_token()] {
            auto outcome = work(stop);
            // Released before the reply, so a page that calls install as soon as its download is
            // answered is not turned away as Busy.
            release(*state, outcome && *outcome);
            if (!outcome)
                return reply(std::unexpected(outcome.error()));
            reply(Json());
        });
    }

}

platform::Plugin updater_plugin(UpdaterOptions options)
{
    auto state = std::make_shared<State>();
    // Parsed before the options are moved away below. A version that does not parse does not stop
    // the plugin from being built; check reports it on each call.
    if (auto current = config::SemanticVersion::parse(options.current_version))
        state->current = std::move(*current);
    state->options = std::move(options);

    platform::Plugin plugin { .name = "updater", .state = state };
    // Settings of the wrong shape are passed over without an error: a non-string or empty endpoint
    // is skipped, and a missing key stays empty, which makes check answer null.
    plugin.setup = [state](Application&, Json const& settings) {
        if (!settings.is_object())
            return;
        if (auto endpoints = settings.find("endpoints"); endpoints != settings.end() && endpoints->is_array()) {
            for (auto const& endpoint : *endpoints) {
                if (endpoint.is_string() && !endpoint.get<std::string>().empty())
                    state->endpoints.push_back(endpoint.get<std::string>());
            }
        }
        if (auto key = settings.find("pubkey"); key != settings.end() && key->is_string())
            state->public_key = key->get<std::string>();
    };

    // Claims nothing, so any window may check, even while a download is running.
    plugin.commands["check"] = [state](Application& app, Invocation const&, Reply reply) {
        // Nothing to ask, or nothing to check a package against: never an update.
        if (state->endpoints.empty() || state->public_key.empty())
            return reply(Json());
        app.task_pool().post([state, reply = std::move(reply), stop = app.task_pool().stop_token()] { reply(check(*state, stop)); });
    };

    plugin.commands["download"] = [state](Application& app, Invocation const& invocation, Reply reply) {
        auto offer = offer_of(*state, invocation);
        auto event = event_of(invocation);
        if (!offer || !event)
            return reply(std::unexpected(!offer ? offer.error() : event.error()));
        // The claim comes last of the tests: from here on only the job in run_update gives the
        // phase back, so an early return after it would leave the phase Busy for good.
        if (auto claimed = claim(*state, invocation); !claimed)
            return reply(std::unexpected(claimed.error()));
        auto progress = std::make_shared<Progress>(app, invocation.window_label, *event);
        run_update(app, state, std::move(reply), [state, offer = *offer, progress](std::stop_token stop) -> std::expected<bool, std::string> {
            auto package = download_verified(*state, *offer, *progress, stop);
            if (!package)
                return std::unexpected(package.error());
            {
                // Locked only for the move, not for the download, so checks and lookups are not
                // held up meanwhile.
                std::lock_guard lock(state->mutex);
                offer->package = std::move(*package);
            }
            // Sent once the package is stored, but the phase is Busy until run_update releases it;
            // an install is accepted only from then on.
            progress->finished();
            return false;
        });
    };

    plugin.commands["install"] = [state](Application& app, Invocation const& invocation, Reply reply) {
        auto offer = offer_of(*state, invocation);
        if (!offer)
            return reply(std::unexpected(offer.error()));
        auto tree = tree_of(*state);
        if (!tree)
            return reply(std::unexpected(tree.error()));
        if (auto claimed = claim(*state, invocation); !claimed)
            return reply(std::unexpected(claimed.error()));
        run_update(app, state, std::move(reply), [state, offer = *offer, tree = *tree](std::stop_token) -> std::expected<bool, std::string> {
            // A copy, not a move: the package stays in the offer, so an installation that failed
            // can be tried again without another download.
            std::optional<std::string> package;
            {
                std::lock_guard lock(state->mutex);
                package = offer->package;
            }
            // Tested after the claim, which is harmless because the error goes back through
            // run_update and returns the phase to Idle.
            if (!package)
                return std::unexpected(std::string("The update is not downloaded yet"));
            if (auto installed = install_verified(*package, tree); !installed)
                return std::unexpected(installed.error());
            return true;
        });
    };

    // One claim covers both steps. The package is not stored in the offer, so after a failed
    // installation the next attempt downloads it again.
    plugin.commands["download_and_install"] = [state](Application& app, Invocation const& invocation, Reply reply) {
        auto offer = offer_of(*state, invocation);
        auto event = event_of(invocation);
        if (!offer || !event)
            return reply(std::unexpected(!offer ? offer.error() : event.error()));
        auto tree = tree_of(*state);
        if (!tree)
            return reply(std::unexpected(tree.error()));
        if (auto claimed = claim(*state, invocation); !claimed)
            return reply(std::unexpected(claimed.error()));
        auto progress = std::make_shared<Progress>(app, invocation.window_label, *event);
        run_update(app, state, std::move(reply), [state, offer = *offer, progress, tree = *tree](std::stop_token stop) -> std::expected<bool, std::string> {
            auto package = download_verified(*state, *offer, *progress, stop);
            if (!package)
                return std::unexpected(package.error());
            if (auto installed = install_verified(*package, tree); !installed)
                return std::unexpected(installed.error());
            // Said only once the new tree is in place: the page then tells the user it is installed.
            progress->finished();
            return true;
        });
    };
    return plugin;
}

}
