#include "loopback_receiver.h"

#include "platform/core/application.h"
#include "platform/plugins/opener.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <array>
#include <cstdio>
#include <memory>

namespace quorvel::auth {

using asio::ip::tcp;
using json = platform::Json;

namespace {

// Starts and ends with a line break; "é" is two bytes, so the length is in
// bytes, not characters. No script: nothing on this page needs one.
constexpr std::string_view page = R"html(
<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Quorvel</title>
<style>
* { box-sizing: border-box; margin: 0; padding: 0; }
body {
  min-height: 100vh;
  display: flex;
  align-items: center;
  justify-content: center;
  background: hsl(40 10% 98%);
  color: hsl(0 0% 12%);
  font-family: system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
}
.container { width: 100%; max-width: 28rem; padding: 2rem; text-align: center; }
.icon {
  width: 48px;
  height: 48px;
  border-radius: 50%;
  background: hsl(142 76% 36%);
  display: flex;
  align-items: center;
  justify-content: center;
  margin: 0 auto 1.5rem;
}
.icon svg { width: 24px; height: 24px; }
h1 { font-size: 2.25rem; font-weight: 600; letter-spacing: -0.025em; margin-bottom: 0.5rem; }
.message { color: hsl(0 0% 45%); margin-bottom: 2.5rem; }
.btn {
  display: flex;
  align-items: center;
  justify-content: center;
  gap: 0.5rem;
  width: 100%;
  padding: 0.75rem 1rem;
  border: 1px solid hsl(0 0% 90%);
  border-radius: 0.5rem;
  background: #fff;
  color: inherit;
  font-weight: 500;
  text-decoration: none;
  box-shadow: 0 1px 2px rgb(0 0 0 / 0.05);
  transition: background-color 0.15s ease;
}
.btn:hover { background: hsl(0 0% 96%); }
.btn svg { width: 20px; height: 20px; }
.hint { font-size: 0.875rem; color: hsl(0 0% 45%); margin-top: 1rem; }
</style>
</head>
<body>
<div class="container">
<div class="icon"><svg viewBox="0 0 24 24" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"><path d="M5 13l4 4L19 7"/></svg></div>
<h1>Quorvel</h1>
<p class="message">Connexion réussie</p>
<a class="btn" href="quorvel://open"><svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M10 6H6a2 2 0 00-2 2v10a2 2 0 002 2h10a2 2 0 002-2v-4M14 4h6m0 0v6m0-6L10 14"/></svg>Ouvrir Quorvel</a>
<p class="hint">Vous pouvez fermer cet onglet</p>
</div>
</body>
</html>
)html";

std::string_view const invalid_callback = "Invalid OAuth callback";

// The receiver of one sign-in: its port, and whether a connection has taken
// the flow. Reached only from its strand.
struct Receiver {
    tcp::acceptor acceptor;
    EventSender send_event;
    std::chrono::steady_clock::duration read_deadline;
    bool taken { false };
};

constexpr auto no_throw = asio::experimental::as_tuple(asio::use_awaitable);

// One accepted connection: the first that sends something (or closes) within
// the deadline gets the page and ends the flow; a silent one is dropped.
asio::awaitable<void> serve_connection(std::shared_ptr<Receiver> receiver, tcp::socket stream)
{
    using namespace asio::experimental::awaitable_operators;
    std::error_code ignored;
    // A single read: a request longer than what arrives first is cut there.
    std::array<char, 4096> buffer {};
    asio::steady_timer deadline(stream.get_executor(), receiver->read_deadline);
    auto read = co_await (stream.async_read_some(asio::buffer(buffer), no_throw) || deadline.async_wait(no_throw));
    if (read.index() != 0 || receiver->taken) {
        stream.close(ignored);
        co_return;
    }
    receiver->taken = true;
    // Closed at once: a later connection is refused rather than left queued.
    receiver->acceptor.close(ignored);

    auto [error, length] = std::get<0>(read);
    auto found = parse_callback_request(error ? std::string_view() : std::string_view(buffer.data(), length));

    // The browser may already have gone; the page is best effort.
    co_await asio::async_write(stream, asio::buffer(callback_response()), asio::redirect_error(asio::use_awaitable, ignored));
    stream.shutdown(tcp::socket::shutdown_send, ignored);

    auto [event, payload] = callback_event(found);
    try {
        receiver->send_event(event, payload);
    } catch (std::exception const& failure) {
        std::fprintf(stderr, "Failed to send %s: %s\n", event.c_str(), failure.what());
    }
    stream.close(ignored);
}

// Waits without a time-out for connections: the browser may take as long as
// the user needs to sign in. Each connection is read on its own, so a silent
// one does not hold back the redirect behind it.
asio::awaitable<void> accept_connections(std::shared_ptr<Receiver> receiver)
{
    while (!receiver->taken) {
        auto [error, stream] = co_await receiver->acceptor.async_accept(no_throw);
        if (error) {
            std::error_code ignored;
            receiver->acceptor.close(ignored);
            co_return;
        }
        asio::co_spawn(receiver->acceptor.get_executor(), serve_connection(receiver, std::move(stream)), asio::detached);
    }
}

}

std::string_view callback_page() { return page; }

std::string const& callback_response()
{
    static std::string const response = "HTTP/1.1 200 OK\r\n"
                                        "Content-Type: text/html; charset=utf-8\r\n"
                                        "Content-Length: "
        + std::to_string(page.size())
        + "\r\n"
          "Connection: close\r\n"
          "\r\n"
        + std::string(page);
    return response;
}

std::pair<std::string, json> callback_event(CallbackRequest const& found)
{
    if (found.code)
        return { "oauth-code-received", json { { "code", *found.code }, { "state", found.state ? json(*found.state) : json(nullptr) } } };
    return { "oauth-error", json(found.error ? *found.error : std::string(invalid_callback)) };
}

std::expected<std::string, std::string> start_oauth_listener(asio::any_io_executor executor, EventSender send_event,
    std::chrono::steady_clock::duration read_deadline)
{
    std::error_code error;
    tcp::resolver resolver(executor);
    auto endpoints = resolver.resolve("127.0.0.1", "0", tcp::resolver::numeric_host | tcp::resolver::numeric_service, error);
    if (error)
        return std::unexpected("Failed to bind loopback listener: " + error.message());

    // One strand per receiver: its connections are served one step at a time.
    tcp::acceptor acceptor(asio::make_strand(executor));
    error = asio::error::host_not_found;
    for (auto const& entry : endpoints) {
        error.clear();
        acceptor.open(entry.endpoint().protocol(), error);
        if (!error)
            acceptor.bind(entry.endpoint(), error);
        if (!error)
            acceptor.listen(asio::socket_base::max_listen_connections, error);
        if (!error)
            break;
        std::error_code ignored;
        acceptor.close(ignored);
    }
    if (error)
        return std::unexpected("Failed to bind loopback listener: " + error.message());

    auto local = acceptor.local_endpoint(error);
    if (error) {
        std::error_code ignored;
        acceptor.close(ignored);
        return std::unexpected("Failed to read loopback port: " + error.message());
    }

    // Detached: nothing holds the receiver, which ends after the connection that takes the flow.
    auto receiver = std::make_shared<Receiver>(Receiver { .acceptor = std::move(acceptor), .send_event = std::move(send_event), .read_deadline = read_deadline });
    auto strand = receiver->acceptor.get_executor();
    asio::co_spawn(strand, accept_connections(std::move(receiver)), asio::detached);
    return "http://127.0.0.1:" + std::to_string(local.port()) + "/callback";
}

std::expected<std::string, std::string> start_oauth_listener(platform::Application& app)
{
    return start_oauth_listener(app.task_pool().executor(), [&app](std::string const& event, json const& payload) {
        app.run_on_main([&app, event, payload] {
            try {
                app.emit_to("main", event, payload);
            } catch (std::exception const& error) {
                std::fprintf(stderr, "Failed to send %s: %s\n", event.c_str(), error.what());
            }
        });
    });
}

std::expected<std::string, std::string> start_oauth_flow(std::string const& auth_url)
{
    if (auto opened = platform::plugins::open_url(auth_url); !opened)
        return std::unexpected("Failed to open browser: " + opened.error());

    return "OAuth flow started. Waiting for callback...";
}

}
