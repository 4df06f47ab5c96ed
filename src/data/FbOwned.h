#pragma once

#include <firebird/Interface.h>

#include <type_traits>
#include <utility>

namespace tarvela {

// Owns one object of the client library and gives it back when it goes:
// release() for the reference-counted ones (attachment, transaction,
// statement, cursor, metadata and its builder), dispose() for the others
// (the parameter buffer builders). The orderly end of an attachment,
// transaction, statement or cursor (detach, commit, rollback, free, close)
// frees the object itself when it succeeds; end() runs it and lets the object
// go only then, so that an end that throws still leaves it to be released.
template <class T> class FbOwned
{
public:
    FbOwned() = default;
    explicit FbOwned(T* object) noexcept : m_object(object) {}
    ~FbOwned() { reset(); }
    FbOwned(FbOwned&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    FbOwned& operator=(FbOwned&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    FbOwned(const FbOwned&) = delete;
    FbOwned& operator=(const FbOwned&) = delete;

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    void reset(T* object = nullptr) noexcept
    {
        if (T* old = std::exchange(m_object, object)) {
            if constexpr (std::is_base_of_v<Firebird::IReferenceCounted, T>)
                old->release();
            else
                old->dispose();
        }
    }

    // Runs the orderly end, end(object); the object is gone when it returns.
    template <class End> void end(End&& orderlyEnd)
    {
        if (!m_object)
            return;
        std::forward<End>(orderlyEnd)(m_object);
        m_object = nullptr;
    }

    // The same where a failure tells only that the server is gone (a lost
    // connection): the object is released all the same, the failure dropped.
    template <class End> void endOrRelease(End&& orderlyEnd)
    {
        try {
            end(std::forward<End>(orderlyEnd));
        } catch (const Firebird::FbException&) {
            reset();
        }
    }

private:
    T* m_object = nullptr;
};

} // namespace tarvela
