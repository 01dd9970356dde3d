#pragma once

#include <QString>

namespace kestrane {

// What an engine error number means, in French, for messages and the activity log. The
// server's reply, when there is one, follows the explanation.
QString FrenchErrorText(int code, const QString& serverReply = {});

} // namespace kestrane
