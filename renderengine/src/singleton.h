#pragma once

namespace render {

// A process-wide service, built on first use. It is destroyed when the library unloads, which is under the loader
// lock: a destructor must not wait for a thread, nor call anything that does.
template <typename T>
class Singleton {
public:
    static T& GetInstance()
    {
        static T instance;
        return instance;
    }

    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
};

} // namespace render
