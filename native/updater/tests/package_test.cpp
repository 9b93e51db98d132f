// Update packages as scripts/package.sh makes them, and their installation.
#include "package.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace quorvel::updater;
using namespace quorvel::updater::testing;
namespace fs = std::filesystem;

namespace {

// Views the file's bytes through a span over the local string, which is gone once this function
// returns. The tests use the files afterwards, so what read_package returns must not point into
// its input.
std::expected<std::vector<PackageFile>, std::string> read(fs::path const& file)
{
    auto bytes = read_file(file);
    return read_package(std::span(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()));
}

// Folds both steps into one text a test can compare: the reading error, the installation error, or
// "installed". A package that cannot be read never reaches install_package.
std::string install_text(fs::path const& package, fs::path const& tree)
{
    auto files = read(package);
    if (!files)
        return files.error();
    auto installed = install_package(*files, tree);
    return installed ? "installed" : installed.error();
}

}

TEST(UpdatePackage, ReplacesTheInstalledTreeAsMakeInstallLaysItDown)
{
    TemporaryFolder folder;
    auto tree = folder.path() / "prefix";
    lay_down_tree(tree, "old program");
    // What else lives under the prefix stays as it is.
    write_file(tree / "bin" / "other-tool", "someone else's");
    auto package = make_package(folder.path(), "new program");

    auto files = read(package);
    // The loop below dereferences the result, so a failure has to end the test here.
    ASSERT_TRUE(files) << files.error();
    std::vector<std::string> paths;
    for (auto const& file : *files)
        paths.push_back(file.path);
    // Comparing vectors pins the order of the entries too, and that the package brings no others.
    EXPECT_EQ(paths, (std::vector<std::string> { "bin/quorvel", "share/applications/com.quorvel.app.desktop", "share/icons/hicolor/scalable/apps/com.quorvel.app.svg" }));

    // make_package was not told where the tree lies, yet the desktop entry must name its bin
    // folder, so installing has to fill that path in.
    EXPECT_EQ(install_text(package, tree), "installed");
    // Byte for byte what a fresh `make install` of the new program gives.
    EXPECT_NE(read_file(tree / "share/applications/com.quorvel.app.desktop").find("Exec=" + (tree / "bin").string() + "/quorvel %u\n"), std::string::npos);
    // Taken before the tree goes. The reference tree is laid down at the same path because the
    // desktop entry holds that path, and other-tool is written again because remove_all took it
    // too.
    auto updated = snapshot(tree);
    fs::remove_all(tree);
    lay_down_tree(tree, "new program");
    write_file(tree / "bin" / "other-tool", "someone else's");
    EXPECT_EQ(updated, snapshot(tree));
}

TEST(UpdatePackage, RefusesAnythingButPlainFilesInsideTheTree)
{
    TemporaryFolder folder;
    auto staging = folder.path() / "staging";
    write_file(staging / "bin" / "quorvel", "program");
    fs::create_symlink("/etc/passwd", staging / "bin" / "link");
    // A second name for the same file. tar stores the first name it meets as a file and the next
    // as a hard link, so listing "bin/quorvel again" makes "again" the link.
    fs::create_hard_link(staging / "bin" / "quorvel", staging / "again");
    // Packs members of the staging folder and gives back the archive's path, so a case can build
    // its package inside the table.
    auto tar = [&](std::string const& name, std::string const& options, std::string const& members) {
        auto file = folder.path() / name;
        EXPECT_EQ(run("tar --format=ustar " + options + " -czf '" + file.string() + "' -C '" + staging.string() + "' " + members + " 2>/dev/null"), 0) << name;
        return file;
    };
    write_file(folder.path() / "not-a-package", "just text, not a tar archive; long enough to fill a block? no");
    // Half of a good archive, so the compressed stream breaks off midway.
    auto whole = read_file(tar("whole.tar.gz", "", "bin/quorvel"));
    write_file(folder.path() / "cut.tar.gz", whole.substr(0, whole.size() / 2));

    struct Case {
        fs::path package;
        std::string expected;
    };
    // The transforms rewrite names as they are packed: `s|^|../|` turns bin/quorvel into
    // ../bin/quorvel. -P keeps the leading slash that tar would otherwise strip. The text file is
    // shorter than one 512-byte tar block and is expected to read as cut short, like the halved
    // archive.
    for (auto const& [package, expected] : std::vector<Case> {
             { tar("link.tar.gz", "", "bin"), "The update package holds a symbolic link (\"bin/link\"); it must hold only files and folders" },
             { tar("hard.tar.gz", "", "bin/quorvel again"), "The update package holds a hard link (\"again\"); it must hold only files and folders" },
             { tar("parent.tar.gz", "--transform='s|^|../|'", "bin/quorvel"), "The update package holds the path \"../bin/quorvel\", which leaves its tree" },
             { tar("absolute.tar.gz", "-P --transform='s|^|/tmp/|'", "bin/quorvel"), "The update package holds the path \"/tmp/bin/quorvel\", which leaves its tree" },
             { tar("other.tar.gz", "--transform='s|quorvel|other|'", "bin/quorvel"), "The update package holds no bin/quorvel" },
             { folder.path() / "cut.tar.gz", "The update package is cut short" },
             { folder.path() / "not-a-package", "The update package is cut short" },
         }) {
        auto files = read(package);
        EXPECT_FALSE(files) << package;
        // error() may be called only when there is no value; the guard lets the remaining cases
        // run after a failed one.
        if (!files) {
            EXPECT_EQ(files.error(), expected) << package;
        }
    }
}

TEST(UpdatePackage, AFailedInstallationLeavesTheTreeAsItWas)
{
    TemporaryFolder folder;
    auto package = make_package(folder.path(), "new program");

    // A folder where the package has a file: found before anything is replaced.
    auto tree = folder.path() / "prefix";
    lay_down_tree(tree, "old program");
    fs::remove(tree / "share/icons/hicolor/scalable/apps/com.quorvel.app.svg");
    // The icon is the last entry in the package, so an installer replacing files one by one would
    // have changed the program before meeting this folder. The equal snapshots rule that out.
    fs::create_directories(tree / "share/icons/hicolor/scalable/apps/com.quorvel.app.svg");
    auto before = snapshot(tree);
    EXPECT_EQ(install_text(package, tree), "Cannot replace " + (tree / "share/icons/hicolor/scalable/apps/com.quorvel.app.svg").string() + ": it is not a file");
    EXPECT_EQ(snapshot(tree), before) << "no staged file, no second name, no new folder left behind";

    // A tree the desktop entry could not name.
    auto spaced = folder.path() / "my prefix";
    lay_down_tree(spaced, "old program");
    before = snapshot(spaced);
    EXPECT_EQ(install_text(package, spaced), "The installed tree " + spaced.string() + " lies in a folder whose name holds a space, a quote, '$', '\\' or '%'; the desktop entry cannot name it");
    EXPECT_EQ(snapshot(spaced), before);
}

TEST(UpdatePackage, OnlyAnInstalledProgramHasATreeToUpdate)
{
    // The tree is the folder above bin. The second path has its program directly in "native", so
    // no tree can be derived from it.
    EXPECT_EQ(installed_tree("/home/me/.local/bin/quorvel").value(), fs::path("/home/me/.local"));
    EXPECT_EQ(installed_tree("/work/build/native/quorvel").error(),
        "This copy of Quorvel (/work/build/native/quorvel) is not an installed one; install it with `make install` to update it");
}
