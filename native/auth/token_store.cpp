/*
 * Keeps a session token in memory and in the keychain, answering callers through callbacks. A get
 * is answered from memory when it can be; otherwise it queues a keychain read. A set or clear
 * changes memory at once, under the mutex, and then queues the matching write or removal. The
 * queue starts an operation after the one before it has called finished, so each path through the
 * queued work has to end with that call. The change count lets a slow read notice that a set or
 * clear has overtaken it.
 */
#include "token_store.h"

#include <cstdio>
#include <utility>

namespace quorvel::auth {

TokenCache AUTH_TOKEN;

namespace {

using Work = std::function<void(std::function<void()> finished)>;

// Does nothing while an operation is running, so a new request just waits in line. The finished
// callback clears the flag and calls back in here, which drains the queue without a loop.
void run_next(TokenCache::Queue& queue)
{
    if (queue.running || queue.waiting.empty())
        return;
    // Set before the work is called, because work whose opener fails calls finished before it
    // returns; set afterwards, the flag would stay true and block the queue.
    queue.running = true;
    // Taken off the queue before it runs, since finished may re-enter and take the next item.
    auto work = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    // The queue is held by reference, so the cache must outlive its pending operations.
    work([&queue] {
        queue.running = false;
        run_next(queue);
    });
}

// Runs the work once the keychain operations asked for before it have ended.
void enqueue(TokenCache& cache, Work work)
{
    cache.queue.waiting.push_back(std::move(work));
    run_next(cache.queue);
}

// The store's own text goes to the log, where the developer can read it; the
// page gets keyring_message's words.
void log_failure(char const* what, KeyringFailure const& failure)
{
    std::fprintf(stderr, "[auth] %s: %s\n", what, failure.detail.c_str());
}

}

// Joins what failed to why: Save with Locked gives "Your session could not be saved in the
// keyring: the keyring is locked."
std::string keyring_message(KeyringAction action, KeyringFailure const& failure)
{
    std::string text;
    switch (action) {
    case KeyringAction::Read:
        text = "Your session could not be read from the keyring: ";
        break;
    case KeyringAction::Save:
        text = "Your session could not be saved in the keyring: ";
        break;
    case KeyringAction::Remove:
        text = "Your session could not be removed from the keyring: ";
        break;
    }
    switch (failure.problem) {
    case KeyringProblem::Unavailable:
        return text + "no Secret Service keyring (such as GNOME Keyring or KeePassXC) is running.";
    case KeyringProblem::NoKeyring:
        return text + "there is no keyring to keep it in.";
    case KeyringProblem::CreateCancelled:
        return text + "there is no keyring yet, and the prompt to create one was cancelled.";
    case KeyringProblem::Locked:
        return text + "the keyring is locked.";
    case KeyringProblem::UnlockCancelled:
        return text + "the keyring is locked, and the prompt to unlock it was cancelled.";
    // Leaves the switch for the general ending below.
    case KeyringProblem::Refused:
        break;
    }
    return text + "the keyring refused it.";
}

void get_auth_token(TokenDone<std::optional<AuthToken>> done, TokenCache& cache, KeyringOpener const& open)
{
    std::optional<AuthToken> cached;
    // Copied under the same lock as the token, so the two belong to the same moment.
    std::uint64_t seen = 0;
    {
        std::lock_guard lock(cache.mutex);
        cached = cache.token;
        seen = cache.changes;
    }
    // Answered outside the lock: the caller may call straight back in.
    if (cached)
        return done(std::move(cached));

    // The opener is copied because the reference may be to a default argument that is gone when
    // the work runs. The lambda is mutable so that done can be moved on into the read callback.
    enqueue(cache, [&cache, open, done = std::move(done), seen](std::function<void()> finished) mutable {
        auto opened = open();
        if (!opened) {
            log_failure("Could not open the keychain", opened.error());
            // The caller is answered before finished, so a keychain request made from inside done
            // joins the queue behind those already waiting.
            done(std::unexpected(keyring_message(KeyringAction::Read, opened.error())));
            return finished();
        }
        // Shared because std::function needs copyable captures; the callback's own copy keeps the
        // entry alive until the answer comes.
        std::shared_ptr<KeyringEntry> entry = std::move(*opened);
        entry->read([&cache, entry, done = std::move(done), finished = std::move(finished), seen](auto stored) {
            // A keychain that does not answer at all fails the call; a read
            // that fails otherwise (access refused, a prompt cancelled, a
            // secret that is not text) is no token: the page then signs in again.
            if (!stored && stored.error().problem == KeyringProblem::Unavailable) {
                log_failure("Could not open the keychain", stored.error());
                done(std::unexpected(keyring_message(KeyringAction::Read, stored.error())));
                return finished();
            }
            // Stays empty both when there is no item and when a failed read counts as no token.
            std::optional<AuthToken> token;
            if (!stored)
                log_failure("Could not read the stored token", stored.error());
            if (stored && *stored) {
                auto parsed = read_auth_token(**stored);
                if (!parsed) {
                    done(std::unexpected("Failed to parse stored token: " + parsed.error()));
                    return finished();
                }
                token = std::move(*parsed);
            }
            {
                // If seen is 4 and a clear makes the count 5 during the read, the token read is
                // dropped and the caller gets the cache's empty value.
                std::lock_guard lock(cache.mutex);
                // A set or clear since this read began is newer than what was read.
                if (cache.changes == seen)
                    cache.token = token;
                else
                    token = cache.token;
            }
            done(std::move(token));
            finished();
        });
    });
}

void set_auth_token(AuthToken token, TokenDone<void> done, TokenCache& cache, KeyringOpener const& open)
{
    // Written out before the token is moved into the cache below.
    auto secret = write_auth_token(token);
    {
        std::lock_guard lock(cache.mutex);
        cache.token = std::move(token);
        // Raised under the same lock as the token, so a pending read sees both changes or neither.
        ++cache.changes;
    }
    enqueue(cache, [open, secret = std::move(secret), done = std::move(done)](std::function<void()> finished) mutable {
        auto opened = open();
        if (!opened) {
            log_failure("Could not open the keychain", opened.error());
            done(std::unexpected(keyring_message(KeyringAction::Save, opened.error())));
            return finished();
        }
        std::shared_ptr<KeyringEntry> entry = std::move(*opened);
        entry->write(std::move(secret), [entry, done = std::move(done), finished = std::move(finished)](auto written) {
            if (written)
                done({});
            else {
                log_failure("Could not store the token", written.error());
                done(std::unexpected(keyring_message(KeyringAction::Save, written.error())));
            }
            finished();
        });
    });
}

// A get made right after this finds no cached token and queues its read behind the removal.
void clear_auth_token(TokenDone<void> done, TokenCache& cache, KeyringOpener const& open)
{
    {
        std::lock_guard lock(cache.mutex);
        cache.token.reset();
        ++cache.changes;
    }
    enqueue(cache, [open, done = std::move(done)](std::function<void()> finished) mutable {
        auto opened = open();
        if (!opened) {
            log_failure("Could not open the keychain", opened.error());
            done(std::unexpected(keyring_message(KeyringAction::Remove, opened.error())));
            return finished();
        }
        std::shared_ptr<KeyringEntry> entry = std::move(*opened);
        entry->remove([entry, done = std::move(done), finished = std::move(finished)](auto removed) {
            if (removed)
                done({});
            else {
                log_failure("Could not delete the stored token", removed.error());
                done(std::unexpected(keyring_message(KeyringAction::Remove, removed.error())));
            }
            finished();
        });
    });
}

}
