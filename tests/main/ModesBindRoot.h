#pragma once
// Folder modes that bind a test even when it runs as root (as in CI), so that
// a folder without read permission really cannot be read.

#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, folder modes bind the calling thread even when it runs as
// root: the capabilities that let root read any folder leave its effective set
// (they stay permitted and come back at the end).
class ModesBindRoot {
public:
    ModesBindRoot()
    {
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[capability / 32].effective &= ~(1U << (capability % 32));
        dropped_ = active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~ModesBindRoot()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    ModesBindRoot(const ModesBindRoot&) = delete;
    ModesBindRoot& operator=(const ModesBindRoot&) = delete;
    bool Active() const { return active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
    bool dropped_ = false;
};
