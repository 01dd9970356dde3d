#include "remote/curl/AcknowledgedBytes.h"

#include <algorithm>
#include <cerrno>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace kestrane {

namespace {

// The bytes of the socket's send queue that the peer has not acknowledged; -1 when the system
// does not tell.
qint64 Unacknowledged(int socket) {
#ifdef SIOCOUTQ
    int queued = 0;
    if (::ioctl(socket, SIOCOUTQ, &queued) == 0)
        return queued;
#else
    Q_UNUSED(socket);
#endif
    return -1;
}

} // namespace

void AcknowledgedBytes::Begin() {
    End();
    m_confirmed = 0;
    m_blindSince.invalidate();
}

void AcknowledgedBytes::Opened(int socket) {
    End();
    m_socket = socket; // during a send, the last socket opened is its data connection
    m_confirmed = 0;
    m_blindSince.invalidate();
}

bool AcknowledgedBytes::Closing(int socket, bool stopped) {
    if (socket != m_socket || m_kept)
        return false;
    if (stopped || Unacknowledged(socket) < 0) {
        m_socket = -1;
        return false;
    }
    // Tells the server the file is complete, as closing would, and the queue can still be read.
    ::shutdown(socket, SHUT_WR);
    m_kept = true;
    return true;
}

qint64 AcknowledgedBytes::Confirmed(qint64 written, qint64 pace) {
    if (m_socket >= 0) {
        if (const qint64 unacknowledged = Unacknowledged(m_socket); unacknowledged >= 0) {
            m_confirmed = std::max(m_confirmed, written - unacknowledged);
            return std::min(m_confirmed, written - 1);
        }
        End(); // gone without a word: reckon from here
    }
    if (!m_blindSince.isValid()) {
        m_blindSince.start();
        m_confirmedThen = m_confirmed;
        m_paceThen = pace;
    }
    if (written > 0 && m_confirmed < written) {
        const qint64 reckoned = m_confirmedThen + m_paceThen * m_blindSince.elapsed() / 1000;
        m_confirmed = std::clamp<qint64>(reckoned, m_confirmed, written - 1);
    }
    return std::min(m_confirmed, written);
}

bool AcknowledgedBytes::ServerStillReading() {
    if (!m_kept || Unacknowledged(m_socket) != 0)
        return false;
    char byte = 0;
    const ssize_t peeked = ::recv(m_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void AcknowledgedBytes::End() {
    if (m_kept && m_socket >= 0)
        ::close(m_socket);
    m_kept = false;
    m_socket = -1;
}

} // namespace kestrane
