#include "send/EnvoiFrm.h"

#include "app/AppPaths.h"
#include "settings/WindowPlacement.h"
#include "settings/WindowPlacementUi.h"

#include <QCloseEvent>
#include <QTimer>

namespace kestrane {

namespace {
// Inner size of the window with its preferences panel shown.
constexpr int kInnerWidth = 417;
constexpr int kInnerHeight = 637;
} // namespace

EnvoiFrm::EnvoiFrm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("EnvoiFrm"));
    setWindowTitle(NormalCaption());
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setFixedSize(kInnerWidth, kInnerHeight);
}

void EnvoiFrm::RestorePlacement() {
    RestoreWindowPlacement(QString::fromUtf16(kMainWindowSection), this);
    KeepInWorkArea(this);
}

void EnvoiFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame's size is known only once the window is on screen: check the work area again
    // then.
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        QTimer::singleShot(0, this, [this] { KeepInWorkArea(this); });
    }
}

void EnvoiFrm::closeEvent(QCloseEvent* event) {
    SaveWindowPlacement(QString::fromUtf16(kMainWindowSection), this);
    event->accept();
}

} // namespace kestrane
