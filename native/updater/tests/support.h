#pragma once

// What the updater's tests stand on: a throwaway minisign key and the real
// `minisign` tool, packages made by the real `tar`, and a small HTTP server
// on the loopback address.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quorvel::updater::testing {

std::string read_file(std::filesystem::path const&);
void write_file(std::filesystem::path const&, std::string const& contents);
// Runs a shell command line; its exit status.
int run(std::string const& command_line);
bool has_minisign();
std::string base64(std::string const&);

// The tree `make install` lays down (scripts/layout.sh), with this program file.
void lay_down_tree(std::filesystem::path const& root, std::string const& program);
// The update package of such a tree (scripts/package.sh).
std::filesystem::path make_package(std::filesystem::path const& folder, std::string const& program);
// Every file under the folder, hidden ones included: path, mode and contents.
std::map<std::string, std::string> snapshot(std::filesystem::path const& root);

// A fresh folder under the system's temporary folder, removed at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The trusted comment a release is signed with: "quorvel <version> <platform>".
std::string release_comment(std::string const& version, std::string const& platform = "");

// A minisign key pair without a password, made by `minisign -G`.
class SigningKey {
public:
    explicit SigningKey(std::filesystem::path folder);
    // The configuration's form: Base64 of the public-key file.
    std::string public_key_setting() const { return base64(read_file(m_public)); }
    std::string public_key_file() const { return read_file(m_public); }
    // The .minisig file's text for that file, with the trusted comment given
    // (by default the one that names release 0.2.0 for this machine).
    std::string sign(std::filesystem::path const& file, std::string const& trusted_comment = release_comment("0.2.0"), bool legacy = false) const;

private:
    std::filesystem::path m_public;
    std::filesystem::path m_secret;
};

// Answers GET requests from a table of paths; anything else is 404.
class HttpServer {
public:
    struct Answer {
        int status { 200 };
        std::string body;
        // Without it the body ends with the connection.
        bool announce_length { true };
    };

    HttpServer();
    ~HttpServer();

    std::string url(std::string const& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    void set(std::string const& path, Answer);
    int requests(std::string const& path);

private:
    void serve();

    int m_listener { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stopping { false };
    std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, int> m_requests;
    std::thread m_thread;
};

}
