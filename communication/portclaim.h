#pragma once

#include <QtGlobal>

// A claim on a UDP port that only one editor on this machine's network holds at a time,
// whoever runs it. The editor binds its port shared, so that a unit simulated on a loopback
// address of the same port can sit beside it; two editors bound so would both get the bind,
// and the kernel would hand every reply to the one that bound last. The claim is what keeps
// the second one out.
//
// On Linux it is a name in the abstract socket space of the network namespace: no file to
// leave behind or to be refused, freed by the kernel when its holder ends however it ends.
// Elsewhere every claim is granted.
class PortClaim
{
public:
    explicit PortClaim(quint16 port) : port_(port) {}
    ~PortClaim() { release(); }
    PortClaim(const PortClaim &) = delete;
    PortClaim &operator=(const PortClaim &) = delete;

    // True when this object holds the port now (taken now or before); false while another
    // editor holds it.
    bool tryClaim();
    void release();
    bool isHeld() const { return fd_ >= 0; }

private:
    quint16 port_;
    int fd_ = -1;
};
