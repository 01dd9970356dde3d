#pragma once

#include <QMainWindow>

namespace kestrane {

// The program's main window, open for the whole run.
class EnvoiFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit EnvoiFrm(QWidget* parent = nullptr);

    // Restores the stored position and keeps the window inside the screen's work area.
    void RestorePlacement();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_firstShowDone = false;
};

} // namespace kestrane
