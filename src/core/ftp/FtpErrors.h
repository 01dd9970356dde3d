#pragma once

#include <QString>

namespace kestrane {

// What an engine error number means, in French, for messages and the activity log. The
// server's reply, when there is one, follows the explanation.
QString FrenchErrorText(int code, const QString& serverReply = {});

// What follows "Connection au site impossible:" in a message: the server's last reply, or, when
// no server answered (refused, unknown host, timed out), what went wrong in French.
QString ConnectionFailureDetail(const QString& lastResponse, const QString& failure);

} // namespace kestrane
