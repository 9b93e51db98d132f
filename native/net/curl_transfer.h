#pragma once

// What every HTTP request of the native side shares: libcurl's handles as
// owned values, its one-time start, and a transfer that a stop request ends.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <stop_token>

namespace quorvel::net {

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

// A new easy handle, with libcurl started once for the process; null when it cannot be made.
CurlEasy make_easy();

// Runs the prepared transfer to its end, waking at once when `stop` is
// requested. Its result, or nothing when it was stopped.
std::optional<CURLcode> perform(CURL*, std::stop_token const& stop);

}
