#pragma once

#include <deque>
#include <vector>
#include <platform/mutex.h>

namespace Korvel {

// The newest entries of a stream, oldest first. Readers work on a copy, so a writer never waits for more than that.
template <typename Entry>
class History {
public:
    explicit History(size_t capacity) : m_capacity(capacity) {}

    void Append(const Entry& entry)
    {
        const std::lock_guard lock(m_mutex);
        if (m_entries.size() >= m_capacity)
            m_entries.pop_front();
        m_entries.push_back(entry);
    }

    std::vector<Entry> Copy() const
    {
        const std::lock_guard lock(m_mutex);
        return {m_entries.begin(), m_entries.end()};
    }

    void Clear()
    {
        const std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    const size_t m_capacity;
    mutable platform::RecursiveMutex m_mutex;
    std::deque<Entry> m_entries;
};

} // namespace Korvel
