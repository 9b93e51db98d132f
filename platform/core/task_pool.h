#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <cstddef>
#include <functional>
#include <stop_token>
#include <thread>

namespace quorvel::platform {

// The multi-threaded pool that runs asynchronous commands, listeners and
// background loops. Work posted here must carry its results back to the main
// thread through Application::run_on_main.
//
// When the pool is told to stop (at the latest when it is destroyed), work
// that waits on something outside the process (a network request) must see
// the stop token and give up: the pool's destruction waits for running work.
class TaskPool {
public:
    explicit TaskPool(std::size_t threads = default_threads())
        : m_pool(threads)
    {
    }

    ~TaskPool()
    {
        request_stop();
        m_pool.stop();
        m_pool.join();
    }

    TaskPool(TaskPool const&) = delete;
    TaskPool& operator=(TaskPool const&) = delete;

    asio::any_io_executor executor() { return m_pool.get_executor(); }

    void post(std::function<void()> work) { asio::post(m_pool, std::move(work)); }

    // Asks running work to end soon; nothing new should start after.
    void request_stop() { m_stop.request_stop(); }
    std::stop_token stop_token() const { return m_stop.get_token(); }

    static std::size_t default_threads()
    {
        auto cores = std::thread::hardware_concurrency();
        return cores < 2 ? 2 : (cores > 4 ? 4 : cores);
    }

private:
    std::stop_source m_stop;
    asio::thread_pool m_pool;
};

}
