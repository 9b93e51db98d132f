/*
 * Exercises the receiver that catches a browser sign-in's redirect on a loopback port. Parser
 * cases call parse_callback_request and decode_utf8_lossy directly on strings. Socket tests start
 * a listener, take the port from the address it returns, talk to it as a plain TCP client, and
 * then wait on an EventRecorder for what the listener reports. One test goes through a headless
 * application, whose loop has to run for the event to be delivered. The rest check the page's
 * content and the addresses start_oauth_flow refuses.
 */
#include "auth/loopback_receiver.h"

#include "platform/core/task_pool.h"
#include "platform/headless/headless_application.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace quorvel;
using namespace quorvel::auth;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

// ---- The request parser on its own ----

struct ParseCase {
    char const* name;
    std::string request;
    CallbackRequest expected;
};

void PrintTo(ParseCase const& c, std::ostream* out) { *out << c.name; }

class CallbackRequestParsing : public testing::TestWithParam<ParseCase> { };

TEST_P(CallbackRequestParsing, FindsCodeStateAndError)
{
    // Compares the whole CallbackRequest, so a case also fails when a field that should be absent
    // is set.
    EXPECT_EQ(parse_callback_request(GetParam().request), GetParam().expected);
}

// Together with error and nothing, this builds the outcomes the cases expect. None of the three
// pairs a state with an error, because a state is reported when there is a code to go with it.
CallbackRequest code(std::string value, std::optional<std::string> state = std::nullopt)
{
    return { std::move(value), std::move(state), std::nullopt };
}
CallbackRequest error(std::string value) { return { std::nullopt, std::nullopt, std::move(value) }; }
CallbackRequest nothing() { return {}; }

// In "/callback?code=a#&state=b" the # ends the query, so state is not found; in "#x?code=a" the
// question mark lies inside the fragment and nothing is found. "%zz%4" is kept as written, since
// neither percent sign has two hex digits after it. Text before the first slash is read as part of
// a URL's authority: ":8080" is a port, "@example.com" a host after user info. A port or host that
// is not valid there, such as 65536, one past the largest port, makes the whole request yield
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, CallbackRequestParsing,
    testing::Values(
        ParseCase { "fragment_ends_the_query", "GET /callback?code=a#&state=b HTTP/1.1\r\n", code("a") },
        ParseCase { "fragment_before_the_query", "GET /callback#x?code=a HTTP/1.1\r\n", nothing() },
        ParseCase { "state_only_with_a_code", "GET /?error=e&state=s HTTP/1.1\r\n", error("e") },
        ParseCase { "empty_values_count", "GET /?code=&state= HTTP/1.1\r\n", code("", "") },
        ParseCase { "key_without_value", "GET /?state=s&code HTTP/1.1\r\n", code("", "s") },
        ParseCase { "empty_pairs_skipped", "GET /?&&code=a&&state=b& HTTP/1.1\r\n", code("a", "b") },
        ParseCase { "bad_escape_kept", "GET /?code=%zz%4 HTTP/1.1\r\n", code("%zz%4") },
        ParseCase { "escaped_key", "GET /?c%6Fde=a HTTP/1.1\r\n", code("a") },
        ParseCase { "invalid_utf8_after_decoding", "GET /?code=%FF%C3 HTTP/1.1\r\n", code("\uFFFD\uFFFD") },
        ParseCase { "invalid_utf8_in_the_request", "GET /?code=\xff HTTP/1.1\r\n", code("\uFFFD") },
        ParseCase { "line_feed_only", "GET /?code=a HTTP/1.1\nHost: x\n\n", code("a") },
        ParseCase { "no_line_feed_at_all", "GET /?code=a", code("a") },
        ParseCase { "target_only_on_a_later_line", "\nGET /?code=a HTTP/1.1\r\n", nothing() },
        ParseCase { "method_alone", "GET\r\n\r\n", nothing() },
        ParseCase { "tabs_between_words", "GET\t/?code=a\tHTTP/1.1\r\n", code("a") },
        ParseCase { "unicode_space_between_words", "GET\u00a0/?code=a\u2003HTTP/1.1\r\n", code("a") },
        ParseCase { "backslash_is_a_path", "GET \\callback?code=a HTTP/1.1\r\n", code("a") },
        ParseCase { "port_in_the_target", "GET :8080/?code=a HTTP/1.1\r\n", code("a") },
        ParseCase { "port_out_of_range", "GET :65536/?code=a HTTP/1.1\r\n", nothing() },
        ParseCase { "port_not_a_number", "GET :80a/?code=a HTTP/1.1\r\n", nothing() },
        ParseCase { "user_info_moves_the_host", "GET @example.com/?code=a HTTP/1.1\r\n", code("a") },
        ParseCase { "empty_host_after_user_info", "GET @/?code=a HTTP/1.1\r\n", nothing() },
        ParseCase { "forbidden_host_character", "GET %3C/?code=a HTTP/1.1\r\n", nothing() },
        ParseCase { "host_ending_in_a_bad_number", "GET .999/?code=a HTTP/1.1\r\n", nothing() },
        ParseCase { "ipv6_host", "GET @[::1]:80/?code=a HTTP/1.1\r\n", code("a") },
        ParseCase { "broken_ipv6_host", "GET @[::1/?code=a HTTP/1.1\r\n", nothing() }),
    [](auto const& info) { return info.param.name; });

// One U+FFFD stands for the longest run of bytes that could still begin a valid character. E2 82
// could, so those two bytes give one mark. ED A0 could not, because ED must be followed by 80 to
// 9F, so ED, A0 and 80 give a mark each.
TEST(Utf8Decoding, ReplacesEachBrokenSequenceOnce)
{
    struct Case {
        std::string bytes, text;
    };
    // One literal is split before its A because A is a hex digit and would otherwise be taken into
    // the \x82 escape.
    for (auto const& c : {
             Case { "plain é \xF0\x9F\x98\x80", "plain é \xF0\x9F\x98\x80" },
             Case { "\xC0\x80", "\uFFFD\uFFFD" }, // overlong
             Case { "\xE2\x82", "\uFFFD" }, // cut short
             Case { "\xE2\x82" "A", "\uFFFD" "A" },
             Case { "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD" }, // surrogate
             Case { "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD" }, // past U+10FFFF
             Case { "\x80\xBF", "\uFFFD\uFFFD" },
         })
        EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

// ---- The receiver over a real socket ----

struct Event {
    std::string name;
    json payload;
};

// Collects the events a listener sends so that the test can wait for them. The sender may run on
// another thread, hence the mutex around m_events. The sender's lambda captures this, so the
// recorder has to outlive its use.
class EventRecorder {
public:
    EventSender sender()
    {
        return [this](std::string const& name, json const& payload) {
            std::lock_guard lock(m_mutex);
            m_events.push_back({ name, payload });
            m_arrived.notify_all();
        };
    }

    // Returns a copy of what has arrived once there are count events or the limit has passed, so
    // callers check the size themselves. Asking for one more than expected with a short limit, as
    // in wait_for(2, 300ms), tests that no further event comes in that time.
    std::vector<Event> wait_for(std::size_t count, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before sleeping, so events that came before this call count, and
        // a spurious wake-up does not end the wait.
        m_arrived.wait_for(lock, limit, [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Event> m_events;
};

int port_of(std::string const& address)
{
    constexpr std::string_view prefix = "http://127.0.0.1:";
    EXPECT_TRUE(address.starts_with(prefix) && address.ends_with("/callback")) << address;
    return std::stoi(address.substr(prefix.size()));
}

// A connected socket, or -1 with errno set.
int connect_to(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A receive gives up after ten seconds, so a server that keeps the connection open cannot hang
    // the test run.
    timeval limit { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close may overwrite errno, and callers print or compare the reason connect failed, so it
        // is saved and put back.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Everything the server sends until it closes.
std::string read_all(int fd)
{
    std::string answer;
    char chunk[1024];
    while (true) {
        auto n = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero is an orderly close, a negative result a timeout or a reset. Both end the reading,
        // so the answer can be partial and it is up to the caller to check it.
        if (n <= 0)
            break;
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    return answer;
}

std::string exchange(int port, std::string const& request)
{
    int fd = connect_to(port);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    // EXPECT records a failure but lets the function go on, so a bad descriptor has to be turned
    // away here.
    if (fd < 0)
        return {};
    // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising SIGPIPE,
    // which would end the test process. With no request to send, closing just the writing half
    // gives the server an end of input while its answer can still be read.
    if (!request.empty())
        EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    else
        ::shutdown(fd, SHUT_WR);
    auto answer = read_all(fd);
    ::close(fd);
    return answer;
}

// The answer as a browser reads it: the head exactly, and a body as long as
// Content-Length says.
void expect_the_callback_page(std::string const& answer)
{
    auto end_of_head = answer.find("\r\n\r\n");
    // ASSERT returns from this helper alone; the calling test carries on after it.
    ASSERT_NE(end_of_head, std::string::npos) << answer;
    auto body = answer.substr(end_of_head + 4);
    // The length is taken from the body that arrived, so a page cut short is caught. It counts
    // bytes: the é in the page takes two in UTF-8, and a length counted in characters would not
    // match.
    EXPECT_EQ(answer.substr(0, end_of_head + 4),
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: text/html; charset=utf-8\r\n"
        "Content-Length: "
            + std::to_string(body.size())
            + "\r\n"
              "Connection: close\r\n\r\n");
    EXPECT_EQ(body, callback_page());
    EXPECT_EQ(answer, callback_response());
}

// The payload's shape depends on the event: an object with code and state for oauth-code-received,
// a bare string for oauth-error.
struct ReceiverCase {
    char const* name;
    std::string request;
    char const* event;
    json payload;
};

void PrintTo(ReceiverCase const& c, std::ostream* out) { *out << c.name; }

// GoogleTest builds a new fixture for each test, so events recorded in one case are not counted in
// another.
class LoopbackReceiver : public testing::TestWithParam<ReceiverCase> {
protected:
    platform::TaskPool pool { 2 };
    EventRecorder recorder;
};

TEST_P(LoopbackReceiver, AnswersThePageAndSendsOneEvent)
{
    auto const& c = GetParam();
    auto address = start_oauth_listener(pool.executor(), recorder.sender());
    ASSERT_TRUE(address.has_value()) << address.error();

    expect_the_callback_page(exchange(port_of(*address), c.request));
    // Having the page does not prove that the event was sent, so the event is waited for instead
    // of looked up at once.
    auto events = recorder.wait_for(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, c.event);
    EXPECT_EQ(events[0].payload, c.payload);
}

// A state left out becomes JSON null, so the expected payload has the state key either way.
json received(char const* code, json state = nullptr) { return json { { "code", code }, { "state", state } }; }

// "a+b%20c%2B" decodes to "a b c+": a plus sign is a space, %2B a real plus. A code wins over an
// error in the same query, and of two codes and two states the first of each is kept. Keys are
// case-sensitive, so Code and CODE do not count. A request with neither code nor error still gets
// the page, and the event carries the general error text. The s suffix on the "not_http" bytes
// keeps the string from ending at its first zero byte.
INSTANTIATE_TEST_SUITE_P(Requests, LoopbackReceiver,
    testing::Values(
        ReceiverCase { "code_and_state",
            "GET /callback?code=4%2F0AeanS0b&state=st-1&scope=email HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n",
            "oauth-code-received", received("4/0AeanS0b", "st-1") },
        ReceiverCase { "plus_and_percent_decoding", "GET /callback?code=a+b%20c%2B&state=%C3%A9t%C3%A9+x HTTP/1.1\r\n\r\n",
            "oauth-code-received", received("a b c+", "été x") },
        ReceiverCase { "code_without_state", "GET /callback?code=abc HTTP/1.1\r\n\r\n", "oauth-code-received",
            received("abc") },
        ReceiverCase { "error_only", "GET /callback?error=access_denied&state=s HTTP/1.1\r\n\r\n", "oauth-error",
            json("access_denied") },
        ReceiverCase { "code_and_error", "GET /callback?error=access_denied&code=c1 HTTP/1.1\r\n\r\n",
            "oauth-code-received", received("c1") },
        ReceiverCase { "key_in_another_case", "GET /callback?Code=c1&CODE=c2 HTTP/1.1\r\n\r\n", "oauth-error",
            json("Invalid OAuth callback") },
        ReceiverCase { "two_codes", "GET /callback?code=first&state=s1&code=second&state=s2 HTTP/1.1\r\n\r\n",
            "oauth-code-received", received("first", "s1") },
        ReceiverCase { "any_path", "GET /elsewhere/deep?code=c HTTP/1.1\r\n\r\n", "oauth-code-received", received("c") },
        ReceiverCase { "favicon_request", "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "oauth-error",
            json("Invalid OAuth callback") },
        ReceiverCase { "not_http", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03"s, "oauth-error",
            json("Invalid OAuth callback") },
        ReceiverCase { "empty_connection", "", "oauth-error", json("Invalid OAuth callback") }),
    [](auto const& info) { return info.param.name; });

// The same members without a parameter, for tests that each need their own sequence of steps.
class LoopbackReceivers : public testing::Test {
protected:
    platform::TaskPool pool { 2 };
    EventRecorder recorder;
};

// The text before the padding is 26 bytes long, so "&code=late" starts at offset 5,026, beyond the
// cut. What remains has a state but no code and therefore counts as an invalid callback.
TEST_F(LoopbackReceivers, ARequestLongerThanOneBufferIsCutAndStillAnswered)
{
    auto address = start_oauth_listener(pool.executor(), recorder.sender());
    ASSERT_TRUE(address.has_value()) << address.error();
    // The code sits past the first 4,096 bytes and is never seen.
    std::string request = "GET /callback?state=s&pad=" + std::string(5000, 'x') + "&code=late HTTP/1.1\r\n\r\n";
    int fd = connect_to(port_of(*address));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // The unread rest makes the server's close a reset, which may cut the page short.
    read_all(fd);
    ::close(fd);
    auto events = recorder.wait_for(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload, json("Invalid OAuth callback"));
}

// Closing without sending a byte ends the flow with the error event. A connection that stays open
// and silent is treated differently: it is dropped and the listener goes on waiting.
TEST_F(LoopbackReceivers, AConnectionClosedAtOnceStillEndsTheFlow)
{
    auto address = start_oauth_listener(pool.executor(), recorder.sender());
    ASSERT_TRUE(address.has_value()) << address.error();
    int fd = connect_to(port_of(*address));
    ASSERT_GE(fd, 0);
    ::close(fd);
    auto events = recorder.wait_for(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "oauth-error");
    EXPECT_EQ(events[0].payload, json("Invalid OAuth callback"));
}

TEST_F(LoopbackReceivers, ServeOneConnectionThenRefuseTheNext)
{
    auto address = start_oauth_listener(pool.executor(), recorder.sender());
    ASSERT_TRUE(address.has_value()) << address.error();
    int port = port_of(*address);
    expect_the_callback_page(exchange(port, "GET /callback?code=only HTTP/1.1\r\n\r\n"));
    // The second connection is tried after the event is in, when the first redirect has been dealt
    // with.
    ASSERT_EQ(recorder.wait_for(1).size(), 1u);

    int again = connect_to(port);
    // errno is copied straight after the call, before the assertions can change it.
    int refusal = errno;
    EXPECT_EQ(again, -1);
    EXPECT_EQ(refusal, ECONNREFUSED) << std::strerror(refusal);
    EXPECT_EQ(recorder.wait_for(2, 300ms).size(), 1u) << "a second event was sent";
}

TEST_F(LoopbackReceivers, ASilentConnectionIsDroppedUnansweredAndTheRedirectStillArrives)
{
    auto address = start_oauth_listener(pool.executor(), recorder.sender(), 1500ms);
    ASSERT_TRUE(address.has_value()) << address.error();
    int port = port_of(*address);

    // Alone on the port, it is closed after the deadline with no byte of answer, and the flow goes on.
    int silent = connect_to(port);
    ASSERT_GE(silent, 0);
    auto opened = std::chrono::steady_clock::now();
    EXPECT_EQ(read_all(silent), "");
    // The clock starts after connect has returned, so the server may have begun counting a little
    // earlier; 1400 ms leaves 100 ms of slack under the 1500 ms deadline.
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 1400ms);
    ::close(silent);
    EXPECT_TRUE(recorder.wait_for(1, 200ms).empty()) << "a silent connection ended the flow";

    // One that stays silent while the browser's redirect comes in does not hold the redirect back.
    silent = connect_to(port);
    ASSERT_GE(silent, 0);
    auto asked = std::chrono::steady_clock::now();
    expect_the_callback_page(exchange(port, "GET /callback?code=real&state=s HTTP/1.1\r\n\r\n"));
    // One second lies below the 1500 ms deadline on purpose: if connections were served strictly
    // one after another, the redirect would sit behind the silent one until that deadline and fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1000ms) << "the redirect waited for the silent connection";
    // Answering the redirect must not put a page on the silent connection as well.
    EXPECT_EQ(read_all(silent), "");
    ::close(silent);

    auto events = recorder.wait_for(2, 300ms);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "oauth-code-received");
    EXPECT_EQ(events[0].payload, received("real", "s"));
    EXPECT_EQ(connect_to(port), -1) << "the port stays open after the redirect";
}

TEST_F(LoopbackReceivers, TwoListenersWaitOnTwoPortsAndEachServesItsOwnRedirect)
{
    auto first = start_oauth_listener(pool.executor(), recorder.sender());
    auto second = start_oauth_listener(pool.executor(), recorder.sender());
    ASSERT_TRUE(first.has_value() && second.has_value());
    ASSERT_NE(*first, *second);

    // The later one first: neither waits for the other.
    expect_the_callback_page(exchange(port_of(*second), "GET /callback?code=two HTTP/1.1\r\n\r\n"));
    // Both listeners report to one recorder. Waiting for the first event before sending the second
    // request fixes the order that is compared below.
    ASSERT_EQ(recorder.wait_for(1).size(), 1u);
    expect_the_callback_page(exchange(port_of(*first), "GET /callback?code=one HTTP/1.1\r\n\r\n"));
    auto events = recorder.wait_for(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].payload, received("two"));
    EXPECT_EQ(events[1].payload, received("one"));
}

// Eight listeners share a pool of two threads. If a waiting listener held a thread, both would be
// taken and the posted work would not run within the five seconds.
TEST_F(LoopbackReceivers, ManyWaitingListenersDoNotHoldThePoolsThreads)
{
    // Abandoned sign-ins leave receivers waiting; other work must still run.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(start_oauth_listener(pool.executor(), recorder.sender()).has_value());
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    pool.post([&] {
        std::lock_guard lock(mutex);
        ran = true;
        done.notify_all();
    });
    // wait_for releases the mutex while it sleeps, so the posted work can take it. If the work has
    // already run, the predicate is true at once and no notification is needed.
    std::unique_lock lock(mutex);
    EXPECT_TRUE(done.wait_for(lock, 5s, [&] { return ran; }));
}

TEST(CallbackPage, IsTheFrenchSuccessPageWithoutScript)
{
    auto page = callback_page();
    // The line feeds before the doctype and after the closing tag belong to the page, so they
    // count towards Content-Length.
    EXPECT_TRUE(page.starts_with("\n<!DOCTYPE html>"));
    EXPECT_TRUE(page.ends_with("</html>\n"));
    for (auto const* piece : { "<meta charset=\"utf-8\">", "<title>Quorvel</title>", "<h1>Quorvel</h1>", "Connexion réussie",
             "href=\"quorvel://open\"", "Ouvrir Quorvel", "class=\"hint\">Vous pouvez fermer cet onglet<",
             "hsl(142 76% 36%)", "hsl(40 10% 98%)", "d=\"M5 13l4 4L19 7\"",
             "d=\"M10 6H6a2 2 0 00-2 2v10a2 2 0 002 2h10a2 2 0 002-2v-4M14 4h6m0 0v6m0-6L10 14\"" })
        EXPECT_NE(page.find(piece), std::string_view::npos) << piece;
    EXPECT_EQ(page.find("<script"), std::string_view::npos);
}

// ---- Through the application: to "main" alone, on the main thread ----

TEST(LoopbackReceiverInTheApplication, SendsTheEventToMainOnTheMainThread)
{
    platform::headless::HeadlessApplication app;
    // Empty until the event arrives, then whether the callback ran on the main thread. run_until
    // waits for a value to be there, and the expectation further down checks which one.
    std::optional<bool> on_main;
    app.listen([&](std::string const& event, json const&) {
        if (event == "oauth-code-received")
            on_main = app.on_main_thread();
    });
    auto address = start_oauth_listener(app);
    ASSERT_TRUE(address.has_value()) << address.error();

    std::string answer;
    // exchange blocks until the answer is complete, while this thread has to turn the
    // application's loop for the event to be delivered, so the client needs a thread of its own.
    std::thread browser([&] { answer = exchange(port_of(*address), "GET /callback?code=c&state=s HTTP/1.1\r\n\r\n"); });
    ASSERT_TRUE(app.run_until([&] { return on_main.has_value(); }));
    // The join comes before answer is read: it ends the other thread's use of the string and makes
    // what it wrote visible here.
    browser.join();

    expect_the_callback_page(answer);
    EXPECT_TRUE(*on_main);
    auto events = app.events_named("oauth-code-received");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "main");
    EXPECT_EQ(events[0].payload, received("c", "s"));
}

// The last address has a web scheme but no host, so a check of the scheme alone would let it
// through.
TEST(OAuthFlow, RefusesAnAddressTheOpenerMayNotOpen)
{
    for (auto const* address : { "file:///etc/passwd", "javascript:alert(1)", "quorvel://open", "", "https://" }) {
        auto started = start_oauth_flow(address);
        ASSERT_FALSE(started.has_value()) << address;
        EXPECT_TRUE(started.error().starts_with("Failed to open browser: ")) << started.error();
        // Searching for an empty string succeeds at position 0 of whatever text there is, so the
        // check applies to addresses with at least one character.
        if (*address) {
            EXPECT_EQ(started.error().find(address), std::string::npos) << "the address must not be echoed";
        }
    }
}

}
