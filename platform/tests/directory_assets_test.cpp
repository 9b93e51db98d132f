/*
 * Writes a small web export to a temporary directory and checks which file directory_assets picks
 * for a request path, and with which MIME type. Bytes and type are joined into one string, so a
 * single comparison covers both. A file just outside the served directory shows whether a path can
 * climb out of it.
 */
#include "core/directory_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quorvel::platform;

namespace {

class DirectoryAssets : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's trees.
        m_root = std::filesystem::temp_directory_path() / ("quorvel-assets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "web" / "kanban");
        write("web/index.html", "root");
        write("web/kanban/index.html", "kanban");
        write("web/about.html", "about");
        write("web/app.js", "js");
        write("secret.txt", "secret");
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    void write(std::string const& relative, std::string const& content)
    {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before serve() reads it.
        std::ofstream(m_root / relative) << content;
    }

    std::string serve(std::string const& path)
    {
        auto asset = directory_assets(m_root / "web")(path);
        return asset ? std::string(asset->bytes.begin(), asset->bytes.end()) + "|" + asset->mime_type : "<none>";
    }

    std::filesystem::path m_root;
};

TEST_F(DirectoryAssets, TriesThePathThenHtmlThenIndexThenTheRootPage)
{
    struct Case {
        char const* path;
        char const* expected;
    };
    for (auto const& [path, expected] : std::initializer_list<Case> {
             { "/", "root|text/html" },
             { "/app.js", "js|text/javascript" },
             { "/about", "about|text/html" },
             { "/kanban/", "kanban|text/html" },
             { "/kanban", "kanban|text/html" },
             { "/no/such/page", "root|text/html" },
             { "/../secret.txt", "root|text/html" },
             { "/kanban/../../secret.txt", "root|text/html" },
         }) {
        EXPECT_EQ(serve(path), expected) << path;
    }
}

}
