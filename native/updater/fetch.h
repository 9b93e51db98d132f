#pragma once

// One GET of an address the updater may fetch (see check_address), with a
// cap on the size of the answer, a stall limit and a stop token that ends it.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace quorvel::updater {

struct FetchObserver {
    // Once, when the answer's body starts (or ends empty): its announced length, if any.
    std::function<void(std::optional<std::uint64_t>)> started;
    // For each piece of the body as it arrives.
    std::function<void(std::size_t)> received;
};

struct Fetched {
    long status { 0 };
    std::string body;
};

std::expected<Fetched, std::string> fetch(std::string const& url, std::size_t limit, std::stop_token stop,
    FetchObserver const& observer = {}, std::chrono::seconds stall_limit = std::chrono::seconds(30));

}
