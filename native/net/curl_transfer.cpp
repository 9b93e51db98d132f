/*
 * Runs one prepared libcurl transfer on the calling thread, lending the caller's easy handle to a
 * private multi handle so that another thread's stop request can end the wait.
 */
#include "curl_transfer.h"

#include <mutex>

namespace quorvel::net {

namespace {

    struct CurlMultiCleanup {
        void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
    };

}

CurlEasy make_easy()
{
    static std::once_flag curl_ready;
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CurlEasy(curl_easy_init());
}

std::optional<CURLcode> perform(CURL* curl, std::stop_token const& stop)
{
    // Driven through a multi handle, whose wait a stop request can cut short.
    std::unique_ptr<CURLM, CurlMultiCleanup> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Declared after `multi`, so it is destroyed first, and its destructor waits for a wakeup
    // running on another thread: the callback never touches a freed handle. A stop requested
    // earlier runs it here at once.
    std::stop_callback wake(stop, [waiting = multi.get()] { curl_multi_wakeup(waiting); });
    CURLcode code = CURLE_OK;
    for (int running = 1;;) {
        if (stop.stop_requested()) {
            curl_multi_remove_handle(multi.get(), curl);
            return std::nullopt;
        }
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (!running) {
            int left = 0;
            while (auto* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg == CURLMSG_DONE)
                    code = message->data.result;
            }
            break;
        }
        // Waits at most 1000 ms; a wakeup sent just before this call still ends it.
        curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi.get(), curl);
    return code;
}

}
