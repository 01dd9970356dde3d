#pragma once

#include "text/EditableText.h"

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class EditFrm;
}

namespace kestrane {

class InternetSession;

// The text editor: edits the working copy of a remote text file and sends it back. The file
// keeps its encoding and line ends; a text that its encoding cannot hold is saved as UTF-8 only
// when the user agrees. When the send fails the window stays open with the text.
class EditFrm : public QDialog {
    Q_OBJECT
public:
    explicit EditFrm(InternetSession& internet, QWidget* parent = nullptr);
    ~EditFrm() override;

    // Loads the working copy; false (with a message) when it cannot be read.
    bool LectureFichier(const QString& localPath, const QString& remotePath);
    // Saved at least once during this opening.
    bool Saved() const { return m_saved; }
    // Runs each time the file reached the server (its journal entry).
    void SetRecord(std::function<void()> record) { m_record = std::move(record); }

protected:
    void done(int result) override;
    void reject() override;

private:
    // Writes the working copy, then sends it in the transfer window; `sent` is called with the
    // outcome once that window closed. A failure was told to the user.
    void Save(std::function<void(bool sent)> sent);
    bool WriteWorkingCopy();

    std::unique_ptr<::Ui::EditFrm> m_ui;
    InternetSession& m_internet;
    QString m_localPath;
    QString m_remotePath;
    QByteArray m_original; // the file as it was read, written back when the text is untouched
    QByteArray m_written;  // what the working copy holds since the last save
    EditableText m_text;   // as read: encoding, line ends
    bool m_saved = false;
    std::function<void()> m_record;
};

} // namespace kestrane
