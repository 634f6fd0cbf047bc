#pragma once
// A value field that tells its owner when it is assigned, so that handlers can
// write `ModalResult = mrOk;` or `Timer1.Enabled = false;` and the owner reacts
// at once (closing a modal loop, stopping a timer).

#include <functional>
#include <utility>

template <class T>
class Property {
public:
    Property(T initial, std::function<void(const T&)> changed)
        : value_(std::move(initial)), changed_(std::move(changed))
    {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    Property& operator=(const T& value)
    {
        value_ = value;
        if (changed_)
            changed_(value_);
        return *this;
    }
    operator T() const { return value_; }
    T get() const { return value_; }
    // Changes the value without telling the owner (for the owner's own bookkeeping).
    void setQuietly(const T& value) { value_ = value; }

private:
    T value_;
    std::function<void(const T&)> changed_;
};
