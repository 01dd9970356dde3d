#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace kestrane {

// How much of a send the server has acknowledged: the bytes written to the data connection
// less those still waiting in this system's send queue. Without this a slow server seemed to
// have the whole file as soon as it fitted in the buffers. The whole file counts as received
// only with the server's final reply: until then the count stays one byte short.
//
// When the library closes the data connection, the socket is only shut for writing and kept,
// so that the rest of the queue is still followed, and so is the server reading to the end of
// what its own system buffered for it (a server that limits its rate may take a long while):
// it closes its side once it has read the whole file. Where the system cannot tell the queue,
// the rest is reckoned at the pace measured last.
class AcknowledgedBytes {
public:
    AcknowledgedBytes() = default;
    ~AcknowledgedBytes() { End(); }
    AcknowledgedBytes(const AcknowledgedBytes&) = delete;
    AcknowledgedBytes& operator=(const AcknowledgedBytes&) = delete;

    // A new send starts: nothing is acknowledged yet.
    void Begin();
    // Its data connection opened.
    void Opened(int socket);
    // The library closes `socket`. True when it was the send's connection and is now kept
    // (the caller must not close it); false when the caller closes it (another socket, or a
    // send that was stopped: its queue is dropped).
    bool Closing(int socket, bool stopped);
    // The bytes acknowledged of the `written` ones; `pace` (bytes a second) is what the rest
    // is reckoned at where the system cannot tell.
    qint64 Confirmed(qint64 written, qint64 pace);
    // Every byte is acknowledged and the server is still reading them: it has not closed its
    // side of the data connection yet.
    bool ServerStillReading();
    // The send ended: a kept socket is closed.
    void End();

    // Whether nothing more can be learnt of the server's progress (before the final reply).
    bool Blind() const { return m_socket < 0; }

private:
    int m_socket = -1;   // the data connection
    bool m_kept = false; // closed by the library, kept here to follow the rest
    qint64 m_confirmed = 0;
    QElapsedTimer m_blindSince; // since the queue could no longer be read
    qint64 m_confirmedThen = 0;
    qint64 m_paceThen = 0;
};

} // namespace kestrane
