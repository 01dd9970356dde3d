#pragma once

#include "remote/RemoteResult.h"
#include "remote/RemoteSettings.h"

class QWidget;

namespace kestrane {

// After a connection that stopped on a secure server's identity (nothing secret was sent):
// shows who the server says it is and asks whether to trust it, for good ("Faire confiance"),
// for this run ("Une seule fois") or not ("Annuler", the default). A trusted identity is pinned
// for the next connections to that server; true when the caller should connect again.
bool AskTrust(QWidget* owner, const RemoteSettings& settings, const RemoteResult& result);

// Whether `result` is such a stop, on which the person can decide.
bool IsTrustQuestion(const RemoteResult& result);

} // namespace kestrane
