/*
 * Runs a single download through libcurl and gathers the answer in memory. The address is checked
 * first, then the handle gets the rules for its scheme, and while the transfer runs, curl hands
 * each piece of the body to a callback that shares one Transfer on the caller's stack. That
 * callback enforces the size cap and tells the observer of progress. Afterwards the outcome is
 * sorted into an error text or a Fetched.
 */
#include "fetch.h"

#include "manifest.h"
#include "net/curl_transfer.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace quorvel::updater {

namespace {

    struct Transfer {
        CURL* handle { nullptr };
        std::size_t limit { 0 };
        FetchObserver const* observer { nullptr };
        bool started { false };
        bool too_large { false };
        std::string body;

        // Reached from each successful piece and once more after the transfer; the flag lets only
        // the first call through, so the observer hears of the start once.
        void start()
        {
            if (started)
                return;
            started = true;
            if (!observer->started)
                return;
            // Stays -1 when the server announced no length, which becomes nullopt; an announced 0
            // is passed on as 0.
            curl_off_t length = -1;
            curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            observer->started(length >= 0 ? std::optional<std::uint64_t>(std::uint64_t(length)) : std::nullopt);
        }
    };

    size_t receive(char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*>(user);
        auto bytes = size * count;
        // Checked before appending, so the body never grows past the limit. With a limit of 100
        // and 90 bytes held, a piece of 10 is taken and one of 11 ends the transfer.
        if (transfer.body.size() + bytes > transfer.limit) {
            transfer.too_large = true;
            return CURL_WRITEFUNC_ERROR;
        }
        // Only the body of a success is the package; an error page is not progress.
        long status = 0;
        curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
        bool success = status >= 200 && status <= 299;
        if (success)
            transfer.start();
        transfer.body.append(data, bytes);
        if (success && transfer.observer->received)
            transfer.observer->received(bytes);
        return bytes;
    }

    // Plain http is for this machine's loopback only: the connection made must say so too.
    int check_peer(void*, char* primary_ip, char*, int, int)
    {
        // The address is the connected peer's, so a "localhost" that resolves elsewhere is refused
        // before the request is sent. An IPv6 peer comes without the brackets it has in a URL.
        std::string_view ip(primary_ip);
        bool loopback = ip.starts_with("127.") || ip == "::1";
        return loopback ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
    }

}

std::expected<Fetched, std::string> fetch(std::string const& url, std::size_t limit, std::stop_token stop,
    FetchObserver const& observer, std::chrono::seconds stall_limit)
{
    if (auto allowed = check_address(url); !allowed)
        return std::unexpected(allowed.error());
    auto handle = net::make_easy();
    if (!handle)
        return std::unexpected(std::string("failed to create the HTTPS client"));
    auto* curl = handle.get();
    bool secure = url.starts_with("https://") || url.starts_with("HTTPS://");
    Transfer transfer { .handle = curl, .limit = limit, .observer = &observer };
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quorvel-updater");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http");
    if (secure) {
        // Release hosts answer with redirects to their storage; those stay on https.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    } else {
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, check_peer);
        // Bypasses a proxy set in the environment: check_peer would otherwise see the proxy's
        // address instead of the server's.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    }
    // Turns down an announced length over the limit early; receive holds the same limit for bytes
    // that come unannounced.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limit));
    // Slow is fine; silent is not.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(stall_limit.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(stall_limit.count()));

    auto performed = net::perform(curl, stop);
    if (!performed)
        return std::unexpected(std::string("The update was stopped: the program is quitting"));
    CURLcode code = *performed;
    // Tested before the general failure below, since a refusal by receive reaches here as a plain
    // write error.
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return std::unexpected("The answer of " + url + " is larger than the updater accepts");
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return std::unexpected("The update address " + url + " did not lead to this machine's loopback");
    if (code != CURLE_OK)
        return std::unexpected("Cannot fetch " + url + ": " + (error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code))));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // An empty success never calls receive, so its start is reported here. Other statuses are no
    // error: the caller gets their body too and must look at the status.
    if (status >= 200 && status <= 299)
        transfer.start();
    return Fetched { .status = status, .body = std::move(transfer.body) };
}

}
