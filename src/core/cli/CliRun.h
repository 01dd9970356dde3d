#pragma once

#include "cli/CommandLine.h"

namespace kestrane {

// Does what the command line asked, without a window, and returns the exit status. Messages go
// to standard error in French; nothing secret is written anywhere. Needs a QCoreApplication.
int RunCommandLine(const CliRequest& request);

} // namespace kestrane
