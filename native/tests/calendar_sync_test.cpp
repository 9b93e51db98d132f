/*
 * Checks the calendar sync client against real HTTP servers that the tests run on the loopback
 * address, along with its JSON, timestamp and charset helpers. A request is read and recorded by
 * TestServer, waits there while the server is held, and is then answered with the response set at
 * that moment. Tests therefore call hold() before the run that should stall, wait for the recorded
 * request, and only then act on the stalled run. The timing tests compare steady-clock stamps with
 * limits chosen around the loop's period.
 */
#include "calendar_sync.h"

#include <asio/ip/tcp.hpp>
#include <asio/streambuf.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <regex>
#include <thread>

using namespace quorvel::calendar_sync;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = std::expected<void, std::string>;

namespace {

// A real HTTP server on the loopback address that answers every request the
// same way and records what it got. Held, it keeps each request waiting
// until released.
class TestServer {
public:
    struct Request {
        std::string line;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
        // Stamped when the headers are in and before any hold, so gaps between requests show when
        // the client sent them, not when it was answered.
        Clock::time_point at;
    };
    struct Response {
        std::string status { "200 OK" };
        std::string content_type;
        std::string body;
        // Announce more body than is sent, then hang up.
        bool truncated { false };
    };

    TestServer()
        : m_acceptor(m_io, { asio::ip::make_address("127.0.0.1"), 0 })
    {
        // Started in the body, when the members declared after the thread, such as the mutex and
        // the stop flag, already exist for accept() to use.
        m_accepting = std::thread([this] { accept(); });
    }

    ~TestServer()
    {
        // Connection threads may be waiting for the hold to end; without this the joins below
        // would never return.
        release();
        // A blocking accept does not notice its socket closing: wake it with one last connection.
        m_stopping = true;
        std::error_code ignored;
        asio::ip::tcp::socket wake(m_io);
        // The flag is already set, so accept() returns on this connection instead of serving it.
        // The acceptor must still be open here to give its port.
        wake.connect(m_acceptor.local_endpoint(), ignored);
        // Only the accepting thread adds to `m_connections`, so once it has ended the list can be
        // walked without a lock.
        m_accepting.join();
        m_acceptor.close(ignored);
        for (auto& connection : m_connections)
            connection.join();
    }

    // The port is the one the system picked for port 0. There is no slash at the end, which
    // matters because the client joins its path to the address as given.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()); }

    // Also reaches requests that are being held, since serve() copies the response only after the
    // hold ends.
    void respond(Response response)
    {
        std::lock_guard lock(m_mutex);
        m_response = std::move(response);
    }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }

    // Counts every request since the server was made, not just new ones. True means the requests
    // were recorded, not that they were answered; false means the limit passed first.
    bool wait_for_requests(size_t count, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_requests.size() >= count; });
    }

    // A copy, so a test can look through it while connection threads go on recording.
    std::vector<Request> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void accept()
    {
        for (;;) {
            asio::ip::tcp::socket socket(m_io);
            std::error_code error;
            m_acceptor.accept(socket, error);
            if (error || m_stopping)
                return;
            // One thread for each connection, so a held request does not keep later ones from
            // being accepted and recorded.
            m_connections.emplace_back([this, socket = std::move(socket)]() mutable { serve(socket); });
        }
    }

    void serve(asio::ip::tcp::socket& socket)
    {
        std::error_code error;
        asio::streambuf buffer;
        // May read past the blank line; the surplus stays in `buffer` as the start of the body.
        asio::read_until(socket, buffer, "\r\n\r\n", error);
        if (error)
            return;
        std::istream stream(&buffer);
        Request request { .at = Clock::now() };
        std::getline(stream, request.line);
        // getline stops at the line feed, so the carriage return is still at the end.
        request.line.pop_back();
        for (std::string header; std::getline(stream, header) && header != "\r";) {
            auto colon = header.find(':');
            auto name = header.substr(0, colon);
            for (auto& c : name)
                c = char(std::tolower(c));
            // Skips the colon and one space and leaves off the carriage return. For "Host: a\r"
            // the colon is at 4 and the size is 8, so one character is taken from position 6: "a".
            request.headers[name] = header.substr(colon + 2, header.size() - colon - 3);
        }
        size_t length = request.headers.contains("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        // Only the missing part is read: with a length of 10 and 4 bytes already buffered, 6 more.
        // Asking for all 10 would wait for bytes that never come.
        if (buffer.size() < length)
            asio::read(socket, buffer, asio::transfer_exactly(length - buffer.size()), error);
        request.body.assign(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + std::ptrdiff_t(length));

        Response response;
        {
            std::unique_lock lock(m_mutex);
            // Recorded and announced before the wait, so that a test can see a request that is
            // still being held.
            m_requests.push_back(request);
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_held; });
            response = m_response;
        }
        std::string head = "HTTP/1.1 " + response.status + "\r\nConnection: close\r\n";
        if (!response.content_type.empty())
            head += "Content-Type: " + response.content_type + "\r\n";
        // A truncated body of "{" is announced as 101 bytes, so the client sees the connection end
        // 100 bytes early.
        head += "Content-Length: " + std::to_string(response.body.size() + (response.truncated ? 100 : 0)) + "\r\n\r\n";
        asio::write(socket, asio::buffer(head + response.body), error);
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, error);
    }

    // Declared before the acceptor, which uses it and so must be destroyed first. Its event loop
    // is never run, as all operations here block.
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    std::thread m_accepting;
    std::vector<std::thread> m_connections;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
    Response m_response;
    bool m_held { false };
    // Atomic because the destructor sets it while the accepting thread reads it, neither holding
    // the mutex.
    std::atomic<bool> m_stopping { false };
};

// Requests here go straight to the test's own servers, whatever the machine's proxy settings.
struct CalendarSync : testing::Test {
    void SetUp() override
    {
        for (auto name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" })
            unsetenv(name);
    }
};

// Allows no fraction or one of exactly 3, 6 or 9 digits, and only the numeric offset, not "Z".
std::regex const rfc3339 { R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)" };

}

TEST(SyncStatusJson, IsCompactWithEveryKeyInOrder)
{
    // Compared as text, so key order and spacing count, and absent values must appear as null
    // rather than be left out.
    EXPECT_EQ(to_json({}).dump(), R"({"is_syncing":false,"last_sync":null,"error":null})");
    EXPECT_EQ(to_json({ .is_syncing = true, .last_sync = "2024-05-01T10:00:00+00:00", .error = "Sync failed: \"no\"" }).dump(),
        R"({"is_syncing":true,"last_sync":"2024-05-01T10:00:00+00:00","error":"Sync failed: \"no\""})");
}

TEST(Rfc3339, UsesANumericOffsetAndOnlyTheFractionDigitsNeeded)
{
    using namespace std::chrono;
    auto base = sys_days { 2024y / 5 / 1 } + 10h + 20min + 30s;
    struct Case {
        nanoseconds fraction;
        char const* text;
    };
    // The fraction takes the shortest of 0, 3, 6 or 9 digits that loses nothing: 120 ms keeps its
    // trailing zero as ".120", while 5 ns needs all nine. That last case needs a system clock that
    // ticks in nanoseconds.
    for (auto const& [fraction, text] : std::vector<Case> {
             { 0ns, "2024-05-01T10:20:30+00:00" },
             { 120ms, "2024-05-01T10:20:30.120+00:00" },
             { 123456us, "2024-05-01T10:20:30.123456+00:00" },
             { 5ns, "2024-05-01T10:20:30.000000005+00:00" },
         })
        EXPECT_EQ(rfc3339_utc(time_point_cast<system_clock::duration>(base + fraction)), text);
}

TEST(DecodeBody, FollowsTheCharsetOfTheContentType)
{
    struct Case {
        char const* content_type;
        std::string bytes;
        std::string text;
    };
    // The parameter's name may be in either case, its value quoted or spaced. An unknown or absent
    // charset is read as UTF-8, and a byte that cannot be decoded becomes U+FFFD, the bytes EF BF
    // BD. "\xFF" and "b" are separate literals because the b would otherwise be read as another
    // hex digit.
    for (auto const& [content_type, bytes, text] : std::vector<Case> {
             { "", "plain", "plain" },
             { "text/plain; charset=ISO-8859-1", "\xC9t\xE9", "Été" },
             { "text/plain;charset=\"windows-1252\"", "\x80 5", "€ 5" },
             { "text/html; Charset = utf-8 ; q=1", "caf\xC3\xA9", "café" },
             { "text/plain; charset=no-such-charset", "caf\xC3\xA9", "café" },
             { "text/plain", "a\xFF" "b", "a\xEF\xBF\xBD" "b" },
             { "text/plain; charset=us-ascii", "a\xFF" "b", "a\xEF\xBF\xBD" "b" },
         }) {
        SCOPED_TRACE(content_type);
        EXPECT_EQ(decode_body(bytes, content_type), text);
    }
}

TEST_F(CalendarSync, SendsOnePostWithTheBearerTokenAndNoBody)
{
    TestServer server;
    ASSERT_TRUE(sync_calendar(server.url(), "tok-123"));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line, "POST /api/calendar-sync HTTP/1.1");
    // Indexing a missing header yields an empty string, so its absence fails the comparison
    // instead of throwing.
    EXPECT_EQ(requests[0].headers["authorization"], "Bearer tok-123");
    EXPECT_EQ(requests[0].headers["content-type"], "application/json");
    EXPECT_EQ(requests[0].headers["content-length"], "0");
    EXPECT_EQ(requests[0].body, "");

    ASSERT_TRUE(sync_calendar(server.url() + "/", "tok-123"));
    EXPECT_EQ(server.requests().at(1).line, "POST //api/calendar-sync HTTP/1.1") << "the address is joined as given";
}

TEST_F(CalendarSync, AnswersBecomeSuccessOrTheServiceText)
{
    struct Case {
        char const* name;
        TestServer::Response response;
        std::expected<void, std::string> outcome;
    };
    // The status alone decides success, so a 2xx body that breaks off does no harm. For other
    // statuses the decoded body becomes the error text, and "Unknown error" stands in when it
    // could not be read whole.
    for (auto const& [name, response, outcome] : std::vector<Case> {
             { "200 with a body", { .status = "200 OK", .content_type = "application/json", .body = "{}" }, {} },
             { "204", { .status = "204 No Content" }, {} },
             { "299", { .status = "299 Whatever", .body = "ignored" }, {} },
             { "2xx whose body breaks off", { .status = "200 OK", .body = "{", .truncated = true }, {} },
             { "401", { .status = "401 Unauthorized", .content_type = "text/plain", .body = "Invalid token" },
                 std::unexpected("Sync failed: Invalid token") },
             { "500 in Latin-1", { .status = "500 Internal Server Error", .content_type = "text/plain; charset=iso-8859-1", .body = "\xC9" "chec" },
                 std::unexpected("Sync failed: Échec") },
             { "302 is not followed", { .status = "302 Found", .body = "moved" }, std::unexpected("Sync failed: moved") },
             { "an error body that breaks off", { .status = "500 Internal Server Error", .body = "part", .truncated = true },
                 std::unexpected("Sync failed: Unknown error") },
         }) {
        SCOPED_TRACE(name);
        TestServer server;
        server.respond(response);
        EXPECT_EQ(sync_calendar(server.url(), "t"), outcome);
    }
}

TEST_F(CalendarSync, NoAnswerGivesTheClientsOwnErrorText)
{
    std::string url;
    {
        TestServer gone;
        // The server ends with this block, leaving an address whose port nobody listens on.
        url = gone.url();
    }
    auto outcome = sync_calendar(url, "t");
    ASSERT_FALSE(outcome);
    EXPECT_FALSE(outcome.error().empty());
    // That prefix marks answers from the service; here none came.
    EXPECT_FALSE(outcome.error().starts_with("Sync failed")) << outcome.error();
}

TEST_F(CalendarSync, AServiceThatNeverAnswersIsGivenUp)
{
    TestServer silent;
    silent.hold();
    auto started = Clock::now();
    // The last argument limits the run to one second; the 10 s checked below leaves room for a
    // slow machine.
    auto outcome = sync_calendar(silent.url(), "t", {}, 1s);
    ASSERT_FALSE(outcome);
    EXPECT_LT(Clock::now() - started, 10s);
    silent.release();
}

TEST_F(CalendarSync, GoesThroughTheSystemProxy)
{
    TestServer proxy;
    setenv("http_proxy", proxy.url().c_str(), 1);
    auto outcome = sync_calendar("http://calendar.example.invalid", "t");
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would keep
    // the variable set.
    unsetenv("http_proxy");
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(proxy.requests().size(), 1u);
    // A proxy is sent the whole address in the request line. The ".invalid" host never resolves,
    // so the success above also shows that the proxy was used.
    EXPECT_EQ(proxy.requests()[0].line, "POST http://calendar.example.invalid/api/calendar-sync HTTP/1.1");
}

TEST_F(CalendarSync, TriggerRecordsEachRunAndAFailureKeepsTheLastSuccess)
{
    TestServer server;
    SyncState state;
    ASSERT_TRUE(trigger_calendar_sync(state, server.url(), "t"));
    auto first = state.snapshot();
    EXPECT_FALSE(first.is_syncing);
    ASSERT_TRUE(first.last_sync);
    EXPECT_TRUE(std::regex_match(*first.last_sync, rfc3339)) << *first.last_sync;
    EXPECT_EQ(first.error, std::nullopt);

    server.respond({ .status = "401 Unauthorized", .body = "expired" });
    EXPECT_EQ(trigger_calendar_sync(state, server.url(), "t"), Outcome(std::unexpected("Sync failed: expired")));
    // The failure sets the error but leaves the time of the earlier success in place.
    EXPECT_EQ(state.snapshot(), (SyncStatus { false, first.last_sync, "Sync failed: expired" }));

    // Lets the clock move on, so that the third run's time must differ from the first's.
    std::this_thread::sleep_for(5ms);
    server.respond({});
    ASSERT_TRUE(trigger_calendar_sync(state, server.url(), "t"));
    auto third = state.snapshot();
    EXPECT_EQ(third.error, std::nullopt);
    EXPECT_NE(third.last_sync, first.last_sync);
}

TEST_F(CalendarSync, ASecondTriggerDuringARunIsRefusedAndALoopTickOverlapsIt)
{
    TestServer server;
    SyncState state;
    server.hold();
    std::expected<void, std::string> manual;
    std::thread first([&] { manual = trigger_calendar_sync(state, server.url(), "manual"); });
    // Once the request is recorded the manual run is surely in progress, and the hold keeps it
    // there.
    ASSERT_TRUE(server.wait_for_requests(1));

    EXPECT_EQ(trigger_calendar_sync(state, server.url(), "again"),
        Outcome(std::unexpected("Sync already in progress")));
    EXPECT_EQ(state.snapshot(), (SyncStatus { true, std::nullopt, std::nullopt }));
    EXPECT_EQ(server.requests().size(), 1u) << "the refused trigger sent nothing";

    // The loop does not look: its first tick starts a second run beside the first.
    quorvel::platform::TaskPool pool(2);
    // Begun before the loop, whose first tick writes its line straight away.
    testing::internal::CaptureStdout();
    // With a period of an hour, only the immediate first tick falls within the test.
    start_background_sync(pool, state, server.url(), "loop", 1h);
    EXPECT_TRUE(server.wait_for_requests(2)) << "the loop's run overlaps the manual one";
    server.release();
    first.join();
    EXPECT_TRUE(manual);
    // Nothing signals the end of the loop's run, so it gets a moment to write its second line.
    std::this_thread::sleep_for(100ms);
    auto out = testing::internal::GetCapturedStdout();
    // Just one pair of lines for two runs: the manual one writes nothing to standard output.
    EXPECT_EQ(out, "Running background calendar sync...\nCalendar sync completed successfully\n");
    EXPECT_FALSE(state.snapshot().is_syncing);
}

TEST_F(CalendarSync, TwoLoopsEachSendAtOnceAndGoOnTicking)
{
    TestServer good, bad;
    bad.respond({ .status = "500 Internal Server Error", .body = "down" });
    SyncState state;
    quorvel::platform::TaskPool pool(4);
    testing::internal::CaptureStderr();
    auto started = Clock::now();
    start_background_sync(pool, state, good.url(), "one", 300ms);
    start_background_sync(pool, state, bad.url(), "two", 300ms);
    ASSERT_TRUE(good.wait_for_requests(1, 2s));
    ASSERT_TRUE(bad.wait_for_requests(1, 2s));
    // Less than the 300 ms period, so a loop that waited one period before its first run would
    // fail.
    EXPECT_LT(good.requests()[0].at - started, 250ms) << "the first tick is due at once";
    EXPECT_LT(bad.requests()[0].at - started, 250ms);
    EXPECT_EQ(good.requests()[0].headers["authorization"], "Bearer one");
    EXPECT_EQ(bad.requests()[0].headers["authorization"], "Bearer two");

    ASSERT_TRUE(good.wait_for_requests(3, 3s)) << "the loop goes on after a success";
    ASSERT_TRUE(bad.wait_for_requests(3, 3s)) << "and after a failure";
    // Taken between the second and third requests, leaving out the start; the limits allow for
    // scheduling around 300 ms.
    auto gap = good.requests()[2].at - good.requests()[1].at;
    EXPECT_GT(gap, 200ms);
    EXPECT_LT(gap, 600ms);
    auto err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Calendar sync failed\n"), std::string::npos);
    EXPECT_EQ(err.find("down"), std::string::npos) << "the failure text is not written";
}

TEST_F(CalendarSync, TicksMissedDuringALongRunAreMadeUpAtOnce)
{
    TestServer server;
    SyncState state;
    quorvel::platform::TaskPool pool(2);
    server.hold();
    auto started = Clock::now();
    start_background_sync(pool, state, server.url(), "t", 300ms);
    ASSERT_TRUE(server.wait_for_requests(1));
    std::this_thread::sleep_for(1000ms); // the ticks due at 300, 600 and 900 ms are missed
    auto released = Clock::now();
    server.release();
    // Five requests: the held one, three made up for 300, 600 and 900 ms, and the one due at 1200
    // ms.
    ASSERT_TRUE(server.wait_for_requests(5, 3s));
    auto requests = server.requests();
    // Index 0 is the held request. If missed ticks were dropped, index 1 would come at 1200 ms,
    // about 200 ms after the release and within the limit, but index 2 would come at 1500 ms and
    // fail.
    for (int made_up = 1; made_up <= 3; ++made_up)
        EXPECT_LT(requests[made_up].at - released, 250ms) << "made-up tick " << made_up << " comes before a period has passed";
    EXPECT_GT(requests[4].at - started, 1150ms) << "then the loop is back on its grid: the next tick is due at 1200 ms";
}

TEST_F(CalendarSync, AStopEndsAStalledRequestAtOnce)
{
    TestServer silent;
    silent.hold();
    std::stop_source stop;
    Outcome outcome;
    std::thread request([&] { outcome = sync_calendar(silent.url(), "t", stop.get_token()); });
    // Makes sure the stop meets a request already waiting for its answer, not one yet to be sent.
    ASSERT_TRUE(silent.wait_for_requests(1));
    auto asked = Clock::now();
    stop.request_stop();
    request.join();
    // Well below the one-second poll in perform(), so the stop must have woken the wait rather
    // than been noticed when it ran out.
    EXPECT_LT(Clock::now() - asked, 200ms);
    EXPECT_EQ(outcome, Outcome(std::unexpected(std::string(sync_stopped))));
    silent.release();
}

// What quitting waits for: a pool whose runs hang on a service that accepted
// the connection and never answers.
TEST_F(CalendarSync, APoolEndsWithinASecondWhileItsRunsWaitForAnAnswer)
{
    TestServer silent;
    silent.hold();
    // Two records: a manual run would be refused while the loop's is in progress.
    SyncState loop_state, manual_state;
    // On the heap, so that the test can end the pool at a chosen moment and time it.
    auto pool = std::make_unique<quorvel::platform::TaskPool>(2);
    auto stop = pool->stop_token();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    start_background_sync(*pool, loop_state, silent.url(), "loop", 1h);
    pool->post([&manual_state, url = silent.url(), stop] { (void)trigger_calendar_sync(manual_state, url, "manual", stop); });
    // Kept for later instead of asserted here, so that the output captures are closed and the
    // server released before the test can fail.
    bool both_waiting = silent.wait_for_requests(2, 20s);
    auto quitting = Clock::now();
    // The server is still holding both requests, so the pool cannot end because of an answer.
    pool.reset();
    auto took = Clock::now() - quitting;
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    silent.release();
    ASSERT_TRUE(both_waiting) << "the two runs never reached the service";
    EXPECT_LT(took, 1s);
}
