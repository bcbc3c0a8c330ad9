#include "communication/portclaim.h"

#ifdef Q_OS_LINUX
#include <QByteArray>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

bool PortClaim::tryClaim()
{
#ifdef Q_OS_LINUX
    if (fd_ >= 0)
        return true;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // no claim to be had: the bind alone decides, as before
    // A leading zero byte puts the name in the abstract space: no file, no permissions.
    const QByteArray name = "tq40-editor/udp/" + QByteArray::number(port_);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        const bool taken = errno == EADDRINUSE;
        ::close(fd);
        return !taken;
    }
    fd_ = fd;
    return true;
#else
    return true;
#endif
}

void PortClaim::release()
{
#ifdef Q_OS_LINUX
    if (fd_ >= 0)
        ::close(fd_);
#endif
    fd_ = -1;
}
