// The relaunch after an update: the program's file by its name, as it stands then.
#include "plugins/process_plugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quorvel::platform;

namespace {

void write_program(fs::path const& path, std::string const& marker, fs::path const& out)
{
    // The stream is a temporary, closed at the end of this statement. The script is therefore
    // complete, and no longer open for writing, before it is made executable and started.
    std::ofstream(path) << "#!/bin/sh\necho " << marker << " \"$@\" >'" << out.string() << "'\n";
    fs::permissions(path, fs::perms::owner_all);
}

}

TEST(ProcessPlugin, RemembersTheRunningProgramByItsName)
{
    (void)plugins::process_plugin();
    // Creating the plugin is what records the path, so the call above matters although its result
    // is dropped.
    EXPECT_EQ(plugins::remembered_program(), fs::read_symlink("/proc/self/exe"));
}

TEST(ProcessPlugin, ARelaunchStartsTheFileThatReplacedTheProgram)
{
    auto folder = fs::temp_directory_path() / ("quorvel-relaunch-" + std::to_string(::getpid()));
    fs::create_directories(folder / "bin");
    auto program = folder / "bin" / "quorvel";
    auto out = folder / "started";
    write_program(program, "old", out);

    // The relaunch replaces the calling process, so it happens in a child and the test runner
    // survives to inspect the outcome.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        plugins::remember_program(program);
        // An update renames the new file over the old one while this process runs.
        write_program(folder / "bin" / ".quorvel.update", "new", out);
        fs::rename(folder / "bin" / ".quorvel.update", program);
        char arg0[] = "quorvel";
        char arg1[] = "quorvel://kanban";
        char* argv[] = { arg0, arg1, nullptr };
        plugins::relaunch_self(argv);
        // Reached only if the relaunch returns. The non-zero status fails the parent's check, and
        // _exit keeps the child from running the test runner's exit handlers.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // "new" proves the replacement was started; "$@" leaves out argv[0], so just the address
    // follows.
    EXPECT_EQ(text.str(), "new quorvel://kanban\n");
    fs::remove_all(folder);
}
