#pragma once

// Asks the service to synchronise the user's calendars, on demand or every
// 900 seconds in the background, and keeps one process-wide record of how
// the last run went.

#include "platform/core/application.h"
#include "platform/core/task_pool.h"

#include <chrono>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>

namespace quorvel::calendar_sync {

struct SyncStatus {
    bool is_syncing { false };
    // When the last successful run ended (UTC, RFC 3339).
    std::optional<std::string> last_sync;
    // The failure text of the last run; cleared when a run starts.
    std::optional<std::string> error;
    bool operator==(SyncStatus const&) const = default;
};

// {"is_syncing", "last_sync", "error"}, keys in that order; an absent value is null.
platform::Json to_json(SyncStatus const&);

// The shared record, behind its own lock. The lock is held only for short
// reads and updates, never across the service request.
class SyncState {
public:
    SyncStatus snapshot() const;
    // Marks a run as started unless one is recorded as in progress (one test-and-set).
    bool try_begin();
    // Marks a run as started without looking (the background loop's way).
    void begin();
    // Records how a run ended.
    void finish(std::expected<void, std::string> const& outcome);

private:
    mutable std::mutex m_mutex;
    SyncStatus m_status;
};

// The one record of the process: not syncing, no time, no error at start.
inline SyncState SYNC_STATE;

inline constexpr std::chrono::seconds sync_period { 900 };

// A request that receives nothing for this long is given up, so a service that
// never answers cannot leave a run recorded as in progress for ever.
inline constexpr std::chrono::seconds sync_stall_limit { 120 };

// What a request answers when it was stopped before it ended.
inline constexpr std::string_view sync_stopped = "Sync stopped: the program is quitting";

// One POST of apiUrl + "/api/calendar-sync"; success, or the failure text.
// A stop request ends the transfer at once, whatever the network does.
std::expected<void, std::string> sync_calendar(std::string const& api_url, std::string const& auth_token,
    std::stop_token stop = {}, std::chrono::seconds stall_limit = sync_stall_limit);

// One run now, unless a run is already recorded as in progress.
std::expected<void, std::string> trigger_calendar_sync(SyncState&, std::string const& api_url, std::string const& auth_token,
    std::stop_token stop = {});

SyncStatus get_sync_status(SyncState const&);

// Starts one more loop for the life of the process: a run at once, then one
// every period; runs missed while a run took longer are made up at once.
void start_background_sync(platform::TaskPool&, SyncState&, std::string api_url, std::string auth_token,
    std::chrono::steady_clock::duration period = sync_period);

// UTC as RFC 3339 with a "+00:00" offset and 0, 3, 6 or 9 digits of fraction.
std::string rfc3339_utc(std::chrono::system_clock::time_point);

// A body as text, decoded by the charset of its Content-Type (UTF-8 when it
// names none or one unknown here); bytes that do not decode become U+FFFD.
std::string decode_body(std::string_view bytes, std::string_view content_type);

}
