#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs an action in a thread of its own once a deadline has passed, or at
// once when told to (or destroyed), whichever comes first: for what must
// happen even while the thread that would otherwise do it hangs, so that a
// fault fails a test instead of hanging it. The action learns whether the
// deadline passed.
class AtDeadline
{
public:
    AtDeadline(std::chrono::seconds deadline, std::function<void(bool passed)> action)
        : m_thread([this, deadline, action = std::move(action)] {
              std::unique_lock lock(m_mutex);
              const bool told = m_wake.wait_for(lock, deadline, [this] { return m_now; });
              lock.unlock();
              action(!told);
          })
    {
    }
    ~AtDeadline() { now(); }
    AtDeadline(const AtDeadline&) = delete;
    AtDeadline& operator=(const AtDeadline&) = delete;

    // Runs the action now, unless it has run, and waits for it to end.
    void now()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_now = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_now = false;
    std::thread m_thread; // last: it starts once the members above exist
};
