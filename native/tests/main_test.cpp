/*
 * Passes small callables to build_configuration and checks what surrounds them: the thread they
 * run on, the value handed back, and how the process ends when they fail.
 */
#include "main.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <expected>
#include <stdexcept>

using namespace quorvel;

namespace {

struct ThreadFacts {
    std::string name;
    std::size_t stack_size { 0 };
    // Starts as true so that the test's EXPECT_FALSE also fails when the callable never ran.
    bool main_thread { true };
};

ThreadFacts this_thread_facts()
{
    ThreadFacts facts;
    // Linux thread names take at most 16 bytes with their terminator, so "build-config" (12
    // characters) comes back whole.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    facts.name = name;
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &facts.stack_size);
    pthread_attr_destroy(&attributes);
    facts.main_thread = setup::on_main_thread();
    return facts;
}

}

TEST(BuildConfiguration, RunsOnItsOwnNamedThreadWithAnEightMebibyteStack)
{
    ThreadFacts facts;
    auto value = build_configuration([&]() -> std::expected<int, std::string> {
        facts = this_thread_facts();
        return 42;
    });
    EXPECT_EQ(value, 42);
    EXPECT_EQ(facts.name, "build-config");
    EXPECT_GE(facts.stack_size, 8u * 1024 * 1024);
    EXPECT_FALSE(facts.main_thread);
}

TEST(BuildConfigurationDeathTest, AFailedBuildExitsWith101AndOneLine)
{
    // The anchors make the pattern cover all of stderr, so the reason "bad version text" must not
    // be printed.
    EXPECT_EXIT(build_configuration([]() -> std::expected<int, std::string> { return std::unexpected("bad version text"); }),
        testing::ExitedWithCode(101), "^Failed to build the generated configuration\n$");
    EXPECT_EXIT(build_configuration([]() -> int { throw std::runtime_error("bad url"); }),
        testing::ExitedWithCode(101), "^Failed to build the generated configuration\n$");
}
