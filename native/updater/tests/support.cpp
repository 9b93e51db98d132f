/*
 * Gives the updater's tests real files, packages, signatures and HTTP answers to work on. Trees,
 * packages and signatures come from shell commands started through run(), and a failing command
 * becomes an exception, so a test does not go on with half a setup. Snapshots turn a folder into a
 * sorted map that can be compared as a whole. The HTTP server answers on a thread of its own while
 * the test changes its answers and reads its counts, with one mutex guarding both tables.
 */
#include "support.h"

#include "manifest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace quorvel::updater::testing {

namespace fs = std::filesystem;

std::string read_file(fs::path const& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, not as an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(fs::path const& path, std::string const& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

int run(std::string const& command_line)
{
    // system() gives a wait status, not an exit code. A shell ended by a signal, or one that could
    // not be started, comes out as -1, so comparing with 0 covers those too.
    int status = std::system(command_line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool has_minisign() { return run("command -v minisign >/dev/null 2>&1") == 0; }

std::string base64(std::string const& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Three bytes make 24 bits, cut into four groups of six: "Man" becomes "TWFu". The casts keep
    // bytes above 127 from turning negative, and adding to i instead of subtracting from size()
    // avoids wrapping on short input.
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += { alphabet[n >> 18], alphabet[(n >> 12) & 63], alphabet[(n >> 6) & 63], alphabet[n & 63] };
    }
    // One byte left over gives two characters and two pads ("M" is "TQ=="); two bytes give three
    // and one ("Ma" is "TWE=").
    if (i + 1 == bytes.size()) {
        unsigned n = (unsigned char)bytes[i] << 16;
        out += { alphabet[n >> 18], alphabet[(n >> 12) & 63], '=', '=' };
    } else if (i + 2 == bytes.size()) {
        unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += { alphabet[n >> 18], alphabet[(n >> 12) & 63], alphabet[(n >> 6) & 63], '=' };
    }
    return out;
}

void lay_down_tree(fs::path const& root, std::string const& program)
{
    // Placed beside the tree, as "prefix-program" for "prefix", so that it never shows up in a
    // snapshot of the tree.
    auto file = root.parent_path() / (root.filename().string() + "-program");
    write_file(file, program);
    if (run("bash '" QUORVEL_SOURCE_DIR "/scripts/layout.sh' '" + file.string() + "' '" + root.string() + "' '" + (root / "bin").string() + "'") != 0)
        throw std::runtime_error("layout.sh failed");
    fs::remove(file);
}

fs::path make_package(fs::path const& folder, std::string const& program)
{
    // Both names are fixed, so a second package made in the same folder replaces the first; keep
    // two packages in two folders.
    auto file = folder / "program";
    write_file(file, program);
    auto package = folder / "quorvel.tar.gz";
    if (run("bash '" QUORVEL_SOURCE_DIR "/scripts/package.sh' '" + file.string() + "' '" + package.string() + "' >/dev/null") != 0)
        throw std::runtime_error("package.sh failed");
    return package;
}

std::map<std::string, std::string> snapshot(fs::path const& root)
{
    std::map<std::string, std::string> files;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        auto relative = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            // Folders are entries too, so a stray empty one makes two snapshots differ.
            files[relative + "/"] = "folder";
            continue;
        }
        // The mode is written in decimal: a program with mode 0755 is stored as "493:new program".
        auto mode = std::to_string(int(fs::status(entry.path()).permissions() & fs::perms::all));
        files[relative] = mode + ":" + read_file(entry.path());
    }
    return files;
}

std::string release_comment(std::string const& version, std::string const& platform)
{
    return "quorvel " + version + " " + (platform.empty() ? std::string(current_platform()) : platform);
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp creates the folder and writes its name over the X's, so the text must be writable
    // and is copied to m_path only afterwards.
    auto pattern = (fs::temp_directory_path() / "quorvel-updater-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code error;
    fs::remove_all(m_path, error);
}

SigningKey::SigningKey(fs::path folder)
    : m_public(folder / "key.pub")
    , m_secret(folder / "key.sec")
{
    fs::create_directories(folder);
    if (run("minisign -G -W -p '" + m_public.string() + "' -s '" + m_secret.string() + "' >/dev/null") != 0)
        throw std::runtime_error("minisign -G failed");
}

std::string SigningKey::sign(fs::path const& file, std::string const& trusted_comment, bool legacy) const
{
    auto signature = file.string() + ".minisig";
    // Tests sign the same package repeatedly; with the old signature gone, the text read back can
    // only come from this run.
    fs::remove(signature);
    if (run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + m_secret.string() + "' -m '" + file.string() + "' -x '"
            + signature + "' -t '" + trusted_comment + "' >/dev/null")
        != 0)
        throw std::runtime_error("minisign -S failed");
    return read_file(signature);
}

HttpServer::HttpServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at zero, so the system picks a free one and getsockname reads it back for
    // url().
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on the loopback");
    m_port = ntohs(address.sin_port);
    // Started last, once the socket listens and the port is known.
    m_thread = std::thread([this] { serve(); });
}

HttpServer::~HttpServer()
{
    // The order matters: serve() sees the flag within one poll timeout, and the socket may be
    // closed only after the thread has stopped using it.
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

void HttpServer::set(std::string const& path, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

int HttpServer::requests(std::string const& path)
{
    std::lock_guard lock(m_mutex);
    // Counts requests answered with 404 as well; a path never asked for gives 0.
    return m_requests[path];
}

void HttpServer::serve()
{
    while (!m_stopping) {
        pollfd waiting { .fd = m_listener, .events = POLLIN, .revents = 0 };
        // The 50 ms limit lets the loop look at m_stopping again even when nobody connects.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::string request;
        char buffer[4096];
        // The headers may arrive in several pieces; the blank line ends them.
        while (request.find("\r\n\r\n") == std::string::npos) {
            auto got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, std::size_t(got));
        }
        // Skips "GET " and takes what lies before the next space: "GET /releases/latest.json
        // HTTP/1.1" gives the 21 characters of the path.
        auto path = request.substr(4, request.find(' ', 4) - 4);
        Answer answer { .status = 404, .body = "not found" };
        {
            // The answer is copied under the lock, so a slow client does not block set() or
            // requests().
            std::lock_guard lock(m_mutex);
            ++m_requests[path];
            if (auto it = m_answers.find(path); it != m_answers.end())
                answer = it->second;
        }
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nConnection: close\r\n";
        if (answer.announce_length)
            head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        head += "\r\n";
        auto reply = head + answer.body;
        // send may take only part of the reply. MSG_NOSIGNAL turns a client that hung up into an
        // error instead of a signal that would end the test program.
        for (std::size_t sent = 0; sent < reply.size();) {
            auto wrote = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                break;
            sent += std::size_t(wrote);
        }
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}

}
