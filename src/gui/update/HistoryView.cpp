#include "update/HistoryView.h"

#include "text/RtfReader.h"
#include "update/UpdateCheck.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kestrane {

namespace {

// A history larger than this is not one the update server wrote.
constexpr qint64 kMaxHistoryBytes = 8 * 1024 * 1024;

QTextCharFormat CharFormatOf(const RtfFormat& format) {
    QTextCharFormat chars;
    chars.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    chars.setFontItalic(format.italic);
    chars.setFontUnderline(format.underline);
    chars.setFontPointSize(format.halfPoints / 2.0);
    if (format.coloured)
        chars.setForeground(QColor::fromRgb(format.colour));
    return chars;
}

} // namespace

void ShowUpdateHistory(QTextEdit* box) {
    box->clear();
    QFile file(UpdateHistoryPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHistoryBytes)
        return;
    const RtfDocument history = ReadRtf(file.readAll());
    // Built apart from the box and handed to it whole: filled run by run inside a box, the
    // document was laid out again at each run (a 2 MB history took 20 s).
    auto* document = new QTextDocument(box);
    document->setDefaultFont(box->document()->defaultFont());
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    bool first = true;
    for (const RtfParagraph& paragraph : history.paragraphs) {
        if (!first)
            cursor.insertBlock();
        first = false;
        for (const RtfRun& run : paragraph.runs)
            cursor.insertText(run.text, CharFormatOf(run.format));
    }
    cursor.endEditBlock();
    box->setDocument(document); // owned by the box
    box->moveCursor(QTextCursor::Start);
}

} // namespace kestrane
