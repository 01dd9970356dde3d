#pragma once

#include "transfer/TransferDialog.h"
#include "transfer/TransferRows.h"

#include <functional>
#include <memory>

namespace Ui {
class TelechargeFrm;
}

namespace kestrane {

class InternetSession;

// The download window: saves one remote file where the user chooses. The file arrives beside
// the destination under a temporary name and replaces it only once whole, so a failed or
// stopped download leaves any file already there as it was. Its close box, Esc or "&Annuler  "
// stops a download within a second.
class TelechargeFrm : public TransferDialog {
    Q_OBJECT
public:
    TelechargeFrm(InternetSession& internet, const QString& remotePath, QWidget* parent = nullptr);
    ~TelechargeFrm() override;

    QString Destination() const;
    void SetDestination(const QString& path);
    // Runs, with the local file's path, once a download succeeded (its journal entry).
    void SetRecord(std::function<void(const QString& localPath)> record) {
        m_record = std::move(record);
    }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void Ended(const RemoteResult& result) override;

private:
    void Download();
    void Browse();
    void OpenFolder();
    QString DestinationFolder() const;

    std::unique_ptr<::Ui::TelechargeFrm> m_ui;
    InternetSession& m_internet;
    QString m_remotePath;
    std::function<void(const QString&)> m_record;
    QString m_saved; // where the last download that succeeded went
    bool m_prepared = false;
    bool m_ended = false;
    std::unique_ptr<TransferRows> m_rows;
};

} // namespace kestrane
