/*
 * Splits a device's content into lines, read in 64 KiB chunks, holding at most one line up to the
 * given length. LineSplitter carries the partial line and a pending CR across chunks and calls the
 * caller's function for each line. ReadLines feeds it raw bytes. ReadTextLines first looks for a
 * mark, then either decodes each byte line as UTF-8 or Windows-1252, or pairs bytes into UTF-16
 * units itself and checks surrogates line by line.
 */
#include "text/LineReader.h"

#include "text/TextEncoding.h"

namespace kestrane {

namespace {

// These let the splitter test CR and LF the same way for bytes and UTF-16 units. Neither code
// occurs inside a multi-byte UTF-8 character, a Windows-1252 byte or a surrogate pair, so
// splitting on them never cuts a character.
char16_t CodeOf(char unit) {
    return static_cast<unsigned char>(unit);
}
char16_t CodeOf(char16_t unit) {
    return unit;
}

// Splits a stream of units (bytes or UTF-16 code units) into lines.
template <typename Unit, typename Line> class LineSplitter {
public:
    LineSplitter(qsizetype maxUnits, const std::function<bool(const Line&)>& line,
                 LineReaderStats& counts)
        : m_max(maxUnits), m_line(line), m_counts(counts) {}

    // False once the reader asked to stop.
    bool Feed(const Unit* data, qsizetype size) {
        for (qsizetype i = 0; i < size; ++i) {
            const Unit unit = data[i];
            const char16_t code = CodeOf(unit);
            // m_afterCr survives across Feed calls, so a CR ending one chunk and an LF starting
            // the next make a single end.
            if (m_afterCr && code == u'\n') { // the LF of a CR LF
                m_afterCr = false;
                continue;
            }
            m_afterCr = code == u'\r';
            if (code == u'\r' || code == u'\n') {
                if (!Finish())
                    return false;
                continue;
            }
            if (m_tooLong)
                continue;
            // A line of exactly m_max units is kept, and the next unit drops it. With max 3, "abc"
            // is delivered while "abcd" is counted as skipped.
            if (m_current.size() >= m_max) {
                m_tooLong = true;
                m_current.clear();
                continue;
            }
            m_current.append(unit);
        }
        return true;
    }
    // The last line, when the file does not end with a line end.
    void End() {
        // An empty final line is not delivered, so "a\n" yields one line.
        if (!m_current.isEmpty() || m_tooLong)
            Finish();
    }

private:
    bool Finish() {
        if (m_tooLong) {
            ++m_counts.skippedLong;
            m_tooLong = false;
            m_current.clear();
            return true;
        }
        ++m_counts.lines;
        const bool goOn = m_line(m_current);
        m_current.clear();
        return goOn;
    }

    const qsizetype m_max;
    // This is a reference, so the function passed in must outlive the splitter.
    const std::function<bool(const Line&)>& m_line;
    LineReaderStats& m_counts;
    Line m_current;
    bool m_tooLong = false;
    bool m_afterCr = false;
};

} // namespace

bool ReadLines(QIODevice& device, qsizetype maxLineBytes,
               const std::function<bool(const QByteArray& line)>& line, LineReaderStats* stats) {
    LineReaderStats counts;
    LineSplitter<char, QByteArray> splitter(maxLineBytes, line, counts);
    char chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        // A stop asked for by the callback is not a failure. The result is true, and the partial
        // last line is not delivered.
        if (!splitter.Feed(chunk, got)) {
            if (stats)
                *stats = counts;
            return true;
        }
    }
    // After a read error the partial last line is dropped.
    if (ok)
        splitter.End();
    if (stats)
        *stats = counts;
    return ok;
}

bool ReadTextLines(QIODevice& device, qsizetype maxLineBytes,
                   const std::function<bool(const QString& line)>& line, LineReaderStats* stats) {
    const QByteArray start = device.peek(3);
    const bool bigEndian = start.startsWith("\xFE\xFF");
    if (!bigEndian && !start.startsWith("\xFF\xFE")) {
        // The mark is skipped before lines are read, so the first line does not start with it.
        if (start.startsWith("\xEF\xBB\xBF"))
            device.skip(3);
        return ReadLines(
            device, maxLineBytes,
            [&line](const QByteArray& bytes) {
                return line(IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : FromWindows1252(bytes));
            },
            stats);
    }
    device.skip(2);
    LineReaderStats counts;
    bool valid = true;
    // An unpaired surrogate stops the splitter and makes the result false.
    const std::function<bool(const QString&)> checked = [&](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return valid = false;
        }
        return line(text);
    };
    // The byte limit is halved, as each unit takes two bytes.
    LineSplitter<char16_t, QString> splitter(maxLineBytes / 2, checked, counts);
    char chunk[64 * 1024];
    QByteArray carried; // an odd byte left from the last chunk
    bool ok = true;
    bool goOn = true;
    while (goOn) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        QByteArray bytes = carried + QByteArray::fromRawData(chunk, got);
        const qsizetype whole = bytes.size() / 2 * 2;
        // An odd last byte waits for the next chunk: 1 carried plus 65 536 read gives 32 768
        // units, with 1 byte carried again.
        carried = bytes.mid(whole);
        QString units(whole / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < units.size(); ++i) {
            const auto first = static_cast<unsigned char>(bytes[2 * i]);
            const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
            units[i] = QChar(char16_t(bigEndian ? first << 8 | second : second << 8 | first));
        }
        goOn = splitter.Feed(reinterpret_cast<const char16_t*>(units.constData()), units.size());
    }
    if (ok && goOn) {
        splitter.End();
        // A byte left over at the end cannot be UTF-16, so the read fails.
        ok = carried.isEmpty();
    }
    if (stats)
        *stats = counts;
    return ok && valid;
}

} // namespace kestrane
