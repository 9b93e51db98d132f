// The opener against GIO's real default-handler lookup, in a desktop of its
// own: a handler for web addresses that writes what it was given to a file.
#include "plugins/opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace quorvel::platform::plugins;
namespace fs = std::filesystem;

namespace {

TEST(OpenableAddress, FollowsTheShellsOpenRule)
{
    struct Case {
        char const* address;
        bool allowed;
    };
    for (auto const& c : {
             Case { "https://accounts.google.com/o/oauth2/v2/auth?client_id=x", true },
             Case { "http://127.0.0.1:8788/", true },
             Case { "https://a/", true },
             Case { "mailto:someone@example.com", true },
             Case { "tel:+33123456789", false }, // "+" is not a word character
             Case { "tel:0123456789", true },
             Case { "https://ab", true },
             Case { "https://a", false }, // one character after the word character is required
             Case { "https://", false },
             Case { "https:///etc/passwd", false },
             Case { "https://-x", false },
             Case { "https://a\nb", false },
             Case { "HTTPS://example.com", false },
             Case { "file:///etc/passwd", false },
             Case { "javascript:alert(1)", false },
             Case { "quorvel://open", false },
             Case { "ftp://example.com", false },
             Case { " https://example.com", false },
             Case { "", false },
         })
        EXPECT_EQ(is_openable_address(c.address), c.allowed) << c.address;
}

// The folder and its desktop files are made once and shared by the suite; only the file the
// handler writes is cleared between tests.
class Opener : public testing::Test {
protected:
    // Before the first GIO call of this process: GIO reads the desktop's
    // handler lists once and keeps them.
    static void SetUpTestSuite()
    {
        // The process id keeps runs going on at the same time out of each other's folders.
        s_root = fs::temp_directory_path() / ("quorvel-opener-test-" + std::to_string(::getpid()));
        fs::create_directories(s_root / "data/applications");
        fs::create_directories(s_root / "config");
        s_opened = s_root / "opened.txt";
        // In Exec, "%%" stands for a plain percent sign, so the shell runs printf with %s. The
        // word sh before %u fills $0, which leaves the address in $1. The script writes to a .part
        // file and renames it, so opened.txt never appears half written; wait_for_opened relies on
        // this, as it looks only for existence.
        std::ofstream(s_root / "data/applications/quorvel-test-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test browser\n"
            << "Exec=sh -c 'printf %%s \"$1\" > " << s_opened.string() << ".part && mv " << s_opened.string() << ".part "
            << s_opened.string() << "' sh %u\n"
            << "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
        std::ofstream(s_root / "config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/https=quorvel-test-browser.desktop\n"
            << "x-scheme-handler/http=quorvel-test-browser.desktop\n";
        // Only this desktop: no system browser, and nothing for mail addresses.
        setenv("XDG_DATA_HOME", (s_root / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (s_root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (s_root / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (s_root / "config").c_str(), 1);
        unsetenv("BROWSER");
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }
    // A file left by an earlier test would end the wait at once with the old address, and would
    // break the check that nothing was opened. Removing a file that is not there is no error.
    void SetUp() override { fs::remove(s_opened); }

    // Polls because the handler runs as a process of its own. After ten seconds it gives up and
    // returns an empty string, so the caller's comparison fails instead of hanging.
    static std::string wait_for_opened()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(s_opened) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream file(s_opened);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    static inline fs::path s_root;
    static inline fs::path s_opened;
};

TEST_F(Opener, HandsAWebAddressToTheDefaultBrowserUnchanged)
{
    // Holds both percent escapes and a raw space: decoding %3A, encoding the space or splitting
    // the address there would each change what the handler writes.
    std::string address = "https://accounts.google.com/o/oauth2/v2/auth?redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fcallback&a=b c";
    auto opened = open_url(address);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(wait_for_opened(), address);
}

TEST_F(Opener, FailsClearlyAndWithoutTheAddress)
{
    struct Case {
        std::string address;
        char const* reason;
    };
    // The two cases fail at different stages. The file address is refused by the rule itself,
    // while the mail address passes it, as the table above shows, and then finds no handler in
    // this desktop.
    for (auto const& c : { Case { "file:///etc/passwd", "refused by the rule" },
             Case { "mailto:nobody@example.com", "no handler for the scheme" } }) {
        auto opened = open_url(c.address);
        ASSERT_FALSE(opened.has_value()) << c.reason;
        EXPECT_FALSE(opened.error().empty()) << c.reason;
        // Looks for the address as a whole, so an error that names just the scheme still passes.
        EXPECT_EQ(opened.error().find(c.address), std::string::npos) << opened.error();
    }
    EXPECT_FALSE(fs::exists(s_opened));
}

}
