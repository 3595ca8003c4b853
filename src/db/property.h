#pragma once
// A member that reacts when it is assigned, so forms can write tblSide->MasterSource = nullptr
// and the table follows at once.
#include <functional>
#include <type_traits>
#include <utility>

namespace db {

template <class T>
class TProperty {
public:
    explicit TProperty(std::function<void()> changed, T initial = T())
        : m_value(std::move(initial)), m_changed(std::move(changed))
    {
    }
    TProperty(const TProperty&) = delete;

    // A change that the owner refuses (it throws) leaves the old value.
    TProperty& operator=(const T& value)
    {
        if (m_value == value)
            return *this;
        T old = std::exchange(m_value, value);
        try {
            if (m_changed)
                m_changed();
        } catch (...) {
            m_value = std::move(old);
            throw;
        }
        return *this;
    }
    TProperty& operator=(const TProperty& other) { return *this = other.m_value; }

    operator const T&() const { return m_value; }
    const T& get() const { return m_value; }
    template <class U = T, std::enable_if_t<std::is_pointer_v<U>, int> = 0>
    U operator->() const
    {
        return m_value;
    }
    // For the owner: a new value without the reaction.
    void setQuietly(T value) { m_value = std::move(value); }

private:
    T m_value;
    std::function<void()> m_changed;
};

} // namespace db
