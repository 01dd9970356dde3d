// Built into every test: a window test that is given no platform runs offscreen, so that plain
// `ctest` passes without a display. The window tests on a real X server set theirs (xcb).
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool kPlatformChosen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    return true;
}();

} // namespace
