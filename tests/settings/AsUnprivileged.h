#pragma once

#include <QList>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

// File permissions do not stop root. While an instance lives, a test that runs as
// root works with the effective user and group of "nobody" and no supplementary
// groups, so a read-only folder refuses writes as it does for everyone else; the
// old ids come back at the end of scope.
class AsUnprivileged
{
public:
    AsUnprivileged()
    {
        if (::geteuid() != 0)
            return;
        m_groups.resize(::getgroups(0, nullptr));
        if (m_groups.size() > 0 && ::getgroups(int(m_groups.size()), m_groups.data()) < 0)
            return;
        m_egid = ::getegid();
        if (::setgroups(0, nullptr) != 0 || ::setegid(nobody) != 0 || ::seteuid(nobody) != 0) {
            restore();
            return;
        }
        m_switched = true;
    }
    ~AsUnprivileged()
    {
        if (m_switched)
            restore();
    }
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;

    // False when the test runs as root and could not give up its rights.
    bool ok() const { return m_switched || ::geteuid() != 0; }

private:
    void restore()
    {
        (void)::seteuid(0);
        (void)::setegid(m_egid);
        (void)::setgroups(m_groups.size(), m_groups.data());
    }

    static constexpr uid_t nobody = 65534;
    QList<gid_t> m_groups;
    gid_t m_egid = 0;
    bool m_switched = false;
};
