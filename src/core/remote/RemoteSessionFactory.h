#pragma once

#include "remote/RemoteSession.h"

#include <memory>

namespace kestrane {

// A session for the settings' protocol: the only place that names a transport.
std::unique_ptr<RemoteSession> MakeRemoteSession(const RemoteSettings& settings);

} // namespace kestrane
