#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// Every message and question of the program goes through CenteredMessageBox.
namespace kestrane {

// Style numbers: buttons (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
// 5 Retry/Cancel) + icon (16 error, 32 question, 48 warning, 64 information) + default button
// (0 first, 256 second, 512 third).
namespace MsgStyle {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;
// With Yes/No/Cancel: the buttons of a trust question, "Faire confiance" (Yes), "Une seule
// fois" (No) and "Annuler".
inline constexpr int kTrustButtons = 4096;
} // namespace MsgStyle

// Button codes returned.
namespace MsgResult {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
} // namespace MsgResult

// Shows a modal message box centred over the owner's window (even when that puts part of it off
// the screen) and returns the code of the button pressed. An empty title becomes "Message".
// A `detail` (what was said with the server) is offered by "Copier le détail", which copies it
// to the clipboard and leaves the box open.
int CenteredMessageBox(QWidget* owner, const QString& text, int style, const QString& title = {},
                       const QString& detail = {});

// The button codes a style offers, in order, and the one Enter would press.
QList<int> ButtonsOfStyle(int style);
int DefaultButtonOfStyle(int style);

struct RecordedMessage {
    QPointer<QWidget> owner;
    QString text;
    int style = 0;
    QString title;
    QString detail;
};

// For tests: while an instance lives, no box is shown; each message is recorded and answered
// with the next queued answer, or with the style's default button when none is queued.
class MessageBoxHook {
public:
    MessageBoxHook();
    ~MessageBoxHook();
    MessageBoxHook(const MessageBoxHook&) = delete;
    MessageBoxHook& operator=(const MessageBoxHook&) = delete;

    void SetNextAnswer(int button) { m_answers.append(button); }
    const QList<RecordedMessage>& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }

    // Used by CenteredMessageBox.
    static MessageBoxHook* Active();
    int Answer(const RecordedMessage& message);

private:
    QList<int> m_answers;
    QList<RecordedMessage> m_messages;
    MessageBoxHook* m_previous = nullptr;
};

} // namespace kestrane
