#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <cstddef>
#include <functional>
#include <thread>

namespace quorvel::platform {

// The multi-threaded pool that runs asynchronous commands, listeners and
// background loops. Work posted here must carry its results back to the main
// thread through Application::run_on_main.
class TaskPool {
public:
    explicit TaskPool(std::size_t threads = default_threads())
        : m_pool(threads)
    {
    }

    ~TaskPool()
    {
        m_pool.stop();
        m_pool.join();
    }

    TaskPool(TaskPool const&) = delete;
    TaskPool& operator=(TaskPool const&) = delete;

    asio::any_io_executor executor() { return m_pool.get_executor(); }

    void post(std::function<void()> work) { asio::post(m_pool, std::move(work)); }

    static std::size_t default_threads()
    {
        auto cores = std::thread::hardware_concurrency();
        return cores < 2 ? 2 : (cores > 4 ? 4 : cores);
    }

private:
    asio::thread_pool m_pool;
};

}
