/*
 * Tells, field by field, whether two settings reach the same session.
 */
#include "remote/RemoteSettings.h"

namespace kestrane {

bool SameAccount(const RemoteSettings& a, const RemoteSettings& b) {
    // listingLimits is left out, so settings differing only there still count as the same account.
    return a.protocol == b.protocol && a.host == b.host && a.port == b.port && a.user == b.user &&
           a.password == b.password && a.passive == b.passive && a.keyFile == b.keyFile &&
           a.keyPassphrase == b.keyPassphrase && a.pinnedFingerprint == b.pinnedFingerprint &&
           a.connectTimeoutSeconds == b.connectTimeoutSeconds &&
           a.stallTimeoutSeconds == b.stallTimeoutSeconds;
}

} // namespace kestrane
