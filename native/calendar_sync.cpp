/*
 * Posts an empty request to the service and records in a SyncState how it went. A run marks the
 * state as started, holds no lock while sync_calendar blocks on the network, and ends with finish,
 * so readers of the status are not held up by a request. Manual runs enter through try_begin and
 * give way to a run already recorded; the loop's runs enter through begin and do not. A loop lives
 * only through the handler of its pending timer wait, and it queues the next wait after its run
 * has ended.
 */
#include "calendar_sync.h"

#include "net/curl_transfer.h"
#include "platform/gtk/gobject_ptr.h"

#include <asio/steady_timer.hpp>
#include <curl/curl.h>
#include <gio/gio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace quorvel::calendar_sync {

namespace {

    // Flushed line by line: output going to a pipe or a file is otherwise held back in blocks.
    void log_line(FILE* stream, char const* line)
    {
        std::fputs(line, stream);
        std::fputc('\n', stream);
        std::fflush(stream);
    }

    platform::Json or_null(std::optional<std::string> const& value)
    {
        return value ? platform::Json(*value) : platform::Json(nullptr);
    }

    // The proxy the desktop's settings name for this address, when they name
    // one; otherwise the client keeps its own reading of the proxy variables.
    std::optional<std::string> desktop_proxy_for(std::string const& url)
    {
        auto* resolver = g_proxy_resolver_get_default();
        if (!resolver)
            return std::nullopt;
        GError* raw_error = nullptr;
        // The lookup is synchronous and may block, as the transfer after it does. On failure it
        // returns null and sets the error, which the next line takes over.
        gchar** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &raw_error);
        platform::gtk::GErrorPtr error(raw_error);
        if (!proxies)
            return std::nullopt;
        std::optional<std::string> chosen;
        if (proxies[0] && std::strcmp(proxies[0], "direct://") != 0)
            chosen = proxies[0];
        g_strfreev(proxies);
        return chosen;
    }

    struct CurlSlistFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    // What receive_body and sync_calendar share during one request. Curl holds its address, so it
    // must outlive the transfer.
    struct Transfer {
        // Borrowed for reading the status inside the callback; sync_calendar's own handle object
        // owns it.
        CURL* handle { nullptr };
        std::string body;
        bool body_wanted { false };
        bool success_status { false };
    };

    // Zero when no response has arrived, which sync_calendar relies on to tell a network failure
    // from an answer.
    long status_of(CURL* handle)
    {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    // Curl calls this for each piece of the body, when the status is already known. Any return
    // other than size * count ends the transfer, so the full product is returned even though the
    // pieces vary in length.
    size_t receive_body(char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*>(user);
        if (!transfer.body_wanted) {
            auto status = status_of(transfer.handle);
            if (status >= 200 && status <= 299) {
                // A success answer's body is not read: stop the transfer here.
                transfer.success_status = true;
                // Curl reports this as a write error. The caller tests success_status before the
                // curl code, so the run still counts as a success.
                return CURL_WRITEFUNC_ERROR;
            }
            transfer.body_wanted = true;
        }
        transfer.body.append(data, size * count);
        return size * count;
    }

    // Returns the first charset parameter, unquoted and in lower case, or an empty text when there
    // is none: text/plain; Charset="ISO-8859-1" gives iso-8859-1.
    std::string charset_of(std::string_view content_type)
    {
        auto lower = [](std::string_view text) {
            std::string out(text);
            for (auto& c : out)
                c = char(g_ascii_tolower(c));
            return out;
        };
        auto trim = [](std::string_view text) {
            while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
                text.remove_prefix(1);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.remove_suffix(1);
            return text;
        };
        size_t start = content_type.find(';');
        while (start != std::string_view::npos) {
            auto end = content_type.find(';', start + 1);
            // In "a/b; x=1; y=2" start is 3 and end is 8, so four characters from index 4 give "
            // x=1", trimmed to "x=1". The last parameter has no end and takes the rest.
            auto parameter = trim(content_type.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
            auto equals = parameter.find('=');
            if (equals != std::string_view::npos && lower(trim(parameter.substr(0, equals))) == "charset") {
                auto value = trim(parameter.substr(equals + 1));
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                    value = value.substr(1, value.size() - 2);
                return lower(value);
            }
            start = end;
        }
        return {};
    }

    std::string valid_utf8(std::string_view bytes)
    {
        gchar* fixed = g_utf8_make_valid(bytes.data(), gssize(bytes.size()));
        std::string text(fixed);
        g_free(fixed);
        return text;
    }

    constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

}

platform::Json to_json(SyncStatus const& status)
{
    return { { "is_syncing", status.is_syncing }, { "last_sync", or_null(status.last_sync) }, { "error", or_null(status.error) } };
}

// Copies under the lock, so the three fields belong to the same moment.
SyncStatus SyncState::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

// A refused call changes nothing, not even the error. A caller that got true must call finish,
// since further calls are refused until the flag is cleared.
bool SyncState::try_begin()
{
    std::lock_guard lock(m_mutex);
    if (m_status.is_syncing)
        return false;
    m_status.is_syncing = true;
    m_status.error.reset();
    return true;
}

void SyncState::begin()
{
    std::lock_guard lock(m_mutex);
    m_status.is_syncing = true;
    m_status.error.reset();
}

// Besides the flag, success writes only last_sync and failure only error. After a good run at
// 10:00 and a failed one at 10:15, the record shows the 10:00 time next to the error.
void SyncState::finish(std::expected<void, std::string> const& outcome)
{
    auto now = rfc3339_utc(std::chrono::system_clock::now());
    std::lock_guard lock(m_mutex);
    m_status.is_syncing = false;
    if (outcome)
        m_status.last_sync = std::move(now);
    else
        m_status.error = outcome.error();
}

std::string rfc3339_utc(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // floor rounds down where a plain cast rounds towards zero, which keeps the fraction positive
    // before 1970: -0.25 s becomes -1 s plus 750000000 ns.
    auto seconds = floor<std::chrono::seconds>(time);
    auto nanos = duration_cast<nanoseconds>(time - seconds).count();
    std::time_t whole = system_clock::to_time_t(seconds);
    std::tm utc {};
    gmtime_r(&whole, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string result(text);
    if (nanos) {
        char fraction[16];
        // Padding to nine digits keeps the leading zeros: 5 ms is 5000000 ns, written "005000000"
        // and cut twice to "005".
        std::snprintf(fraction, sizeof fraction, "%09lld", static_cast<long long>(nanos));
        std::string digits(fraction);
        // As many groups of three digits as the value needs.
        while (digits.size() > 3 && digits.ends_with("000"))
            digits.resize(digits.size() - 3);
        result += "." + digits;
    }
    return result + "+00:00";
}

std::string decode_body(std::string_view bytes, std::string_view content_type)
{
    auto charset = charset_of(content_type);
    if (charset.empty() || charset == "utf-8" || charset == "utf8")
        return valid_utf8(bytes);
    GIConv converter = g_iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<GIConv>(-1))
        return valid_utf8(bytes);

    std::string out;
    // The cast only suits iconv's signature; the input bytes are read, not written.
    auto* in = const_cast<gchar*>(bytes.data());
    gsize in_left = bytes.size();
    char buffer[4096];
    // Iconv itself advances the input pointer and count. A full buffer (E2BIG) is therefore no
    // error: what was converted is appended and the next turn goes on from there.
    while (in_left > 0) {
        gchar* write = buffer;
        gsize out_left = sizeof buffer;
        auto done = g_iconv(converter, &in, &in_left, &write, &out_left);
        out.append(buffer, size_t(write - buffer));
        if (done != gsize(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // An undecodable or cut-off sequence: one replacement, then the next byte.
        out += replacement_character;
        // Stepping over one byte guarantees progress, so the loop ends even on input that never
        // decodes.
        ++in;
        --in_left;
        // Null arguments return the converter to its initial state, so a broken sequence does not
        // affect how the following bytes are read.
        g_iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    g_iconv_close(converter);
    return valid_utf8(out);
}

// Blocks the calling thread until the transfer ends or is stopped. The outcome is judged in a
// fixed order: stopped, no answer, success status, failure answer cut short, failure answer with
// its text.
std::expected<void, std::string> sync_calendar(std::string const& api_url, std::string const& auth_token,
    std::stop_token stop, std::chrono::seconds stall_limit)
{
    auto handle = net::make_easy();
    if (!handle)
        return std::unexpected(std::string("failed to create the HTTPS client"));
    // The two texts are joined as they are: a trailing "/" stays.
    auto url = api_url + "/api/calendar-sync";
    std::unique_ptr<curl_slist, CurlSlistFree> headers;
    auto add_header = [&](std::string const& line) {
        // Appending returns the head of the list, so ownership is released for the call and taken
        // back from its result.
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    };
    add_header("Authorization: Bearer " + auth_token);
    add_header("Content-Type: application/json");

    Transfer transfer { .handle = handle.get() };
    // Starts empty, so its first character tells later whether curl wrote a message.
    char error_text[CURL_ERROR_SIZE] = {};
    auto* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // Without an explicit empty body, curl would take the POST data from its read callback, by
    // default standard input.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    // Runs happen on pool threads, where curl must not use signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Slow is fine; silent is not: below one byte a second for the whole limit ends the request.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(stall_limit.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(stall_limit.count()));
    if (auto proxy = desktop_proxy_for(url))
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy->c_str());

    auto performed = net::perform(curl, stop);
    if (!performed)
        return std::unexpected(std::string(sync_stopped));
    CURLcode code = *performed;
    auto status = status_of(curl);
    if (status == 0) {
        // No answer arrived at all.
        return std::unexpected(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code)));
    }
    // The status test covers success answers without a body, such as 204, for which receive_body
    // is never called.
    if (transfer.success_status || (status >= 200 && status <= 299))
        return {};
    // The failure answer broke off midway, so its partial body is not passed on as the message.
    if (code != CURLE_OK)
        return std::unexpected(std::string("Sync failed: Unknown error"));
    // The text belongs to the curl handle and must not be freed; it stays null when the answer
    // names no type.
    char* content_type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type);
    return std::unexpected("Sync failed: " + decode_body(transfer.body, content_type ? content_type : ""));
}

std::expected<void, std::string> trigger_calendar_sync(SyncState& state, std::string const& api_url, std::string const& auth_token,
    std::stop_token stop)
{
    if (!state.try_begin())
        return std::unexpected(std::string("Sync already in progress"));
    auto outcome = sync_calendar(api_url, auth_token, std::move(stop));
    // Reached on success, failure and stop alike, so the flag set by try_begin is cleared again.
    state.finish(outcome);
    return outcome;
}

SyncStatus get_sync_status(SyncState const& state) { return state.snapshot(); }

namespace {

    // Holds the state by reference, so the state must outlive the loop. The object has to be owned
    // by a shared_ptr before wait_for_tick is called, because that call uses shared_from_this.
    class SyncLoop : public std::enable_shared_from_this<SyncLoop> {
    public:
        SyncLoop(platform::TaskPool& pool, SyncState& state, std::string api_url, std::string auth_token,
            std::chrono::steady_clock::duration period)
            : m_timer(pool.executor())
            , m_stop(pool.stop_token())
            , m_state(state)
            , m_api_url(std::move(api_url))
            , m_auth_token(std::move(auth_token))
            , m_period(period)
            , m_next(std::chrono::steady_clock::now())
        {
        }

        void wait_for_tick()
        {
            // A due time already past fires without delay; that is how the first run starts at
            // once.
            m_timer.expires_at(m_next);
            m_timer.async_wait([self = shared_from_this()](std::error_code const& error) {
                if (!error)
                    self->tick();
            });
        }

    private:
        // Occupies a thread of the executor for the whole request. The next wait is queued last,
        // so a loop never overlaps itself.
        void tick()
        {
            log_line(stdout, "Running background calendar sync...");
            // Not tested first: a loop run may overlap a manual one or another loop's.
            m_state.begin();
            auto outcome = sync_calendar(m_api_url, m_auth_token, m_stop);
            m_state.finish(outcome);
            if (outcome)
                log_line(stdout, "Calendar sync completed successfully");
            else
                log_line(stderr, "Calendar sync failed");
            // Due times stay on the grid of the first tick, so a late run is followed at once by the ones it missed.
            m_next += m_period;
            // With a period of 900 s and a first run lasting 2000 s, the ticks due at 900 s and
            // 1800 s follow at once, and the next waits for 2700 s.
            wait_for_tick();
        }

        asio::steady_timer m_timer;
        std::stop_token const m_stop;
        SyncState& m_state;
        std::string const m_api_url;
        std::string const m_auth_token;
        std::chrono::steady_clock::duration const m_period;
        // Needs no lock: after construction only wait_for_tick and tick use it, one after the
        // other.
        std::chrono::steady_clock::time_point m_next;
    };

}

void start_background_sync(platform::TaskPool& pool, SyncState& state, std::string api_url, std::string auth_token,
    std::chrono::steady_clock::duration period)
{
    // This shared_ptr is gone at the end of the statement; the copy in the timer's handler keeps
    // the loop alive.
    std::make_shared<SyncLoop>(pool, state, std::move(api_url), std::move(auth_token), period)->wait_for_tick();
}

}
