/*
 * Reads RTF bytes into paragraphs of runs, each run being text with one RtfFormat, and returns a
 * document for any input. Reader scans once: '{' saves the current State on a stack, '}' restores
 * it, and control words change that State or add text. Plain bytes gather until they are decoded
 * through the code page into pending text. Flush turns pending text into a run of the last
 * paragraph before each format change, group boundary and paragraph break. Groups marked skipped
 * drop their text, and the colour table's entries feed \cf.
 */
#include "text/RtfReader.h"

#include "text/TextEncoding.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace kestrane {

namespace {

// Nesting kept beyond this is counted, not stored: a million "{" cost no memory.
constexpr int kMaxDepth = 256;
// Letters past 32 are read but not stored. Every word tested is shorter, so an over-long word
// matches nothing and is ignored.
constexpr int kMaxWordLength = 32;

// Groups whose text is not part of the document.
bool IsSkippedDestination(const QByteArray& word) {
    // This is looked up only for the first control word of a group. The group's nested groups copy
    // its skip, so their text is dropped too.
    static const QList<QByteArray> skipped{"fonttbl",
                                           "stylesheet",
                                           "info",
                                           "pict",
                                           "object",
                                           "header",
                                           "footer",
                                           "headerl",
                                           "headerr",
                                           "footerl",
                                           "footerr",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "generator",
                                           "xmlnstbl",
                                           "themedata",
                                           "colorschememapping",
                                           "latentstyles",
                                           "datastore",
                                           "filetbl",
                                           "revtbl",
                                           "fldinst",
                                           "shppict",
                                           "nonshppict",
                                           "bkmkstart",
                                           "bkmkend",
                                           "footnote",
                                           "annotation",
                                           "userprops",
                                           "operator",
                                           "author",
                                           "title",
                                           "company"};
    return skipped.contains(word);
}

struct State {
    RtfFormat format;
    bool skip = false;
    bool colourTable = false;
    int unicodeSkip = 1; // fallback characters after \uN
};

class Reader {
public:
    // The reader starts with one paragraph, so Flush always has a last paragraph to add to. It
    // holds a reference to the bytes, which must outlive it.
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {
        m_document.paragraphs.append(RtfParagraph());
    }

    RtfDocument Read() {
        while (m_pos < m_bytes.size()) {
            const char c = m_bytes[m_pos++];
            switch (c) {
            case '{':
                OpenGroup();
                break;
            case '}':
                CloseGroup();
                break;
            case '\\':
                ControlWord();
                break;
            // Raw line ends are not text in RTF. Only \par and friends, or a backslash before a
            // line end, break paragraphs.
            case '\r':
            case '\n':
                break;
            default:
                m_groupStart = false;
                // In the colour table each ';' closes an entry. Other text there is dropped
                // anyway, since the table sets skip.
                if (m_state.colourTable && c == ';') {
                    m_colours.append(m_pendingColour);
                    m_pendingColour = 0;
                } else {
                    AddByte(c);
                }
                break;
            }
        }
        Flush();
        // A document that ends with \par has an empty last paragraph: not shown.
        while (m_document.paragraphs.size() > 1 && m_document.paragraphs.last().runs.isEmpty())
            m_document.paragraphs.removeLast();
        // The document is moved out, so Read is called once per Reader.
        return std::move(m_document);
    }

private:
    void OpenGroup() {
        // Pending text is flushed under the outer format before the inner group can change it.
        Flush();
        // Past the limit nothing is pushed, and the matching '}' only lowers the count, so state
        // set inside such a group is not undone at its close.
        if (m_stack.size() >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.append(m_state);
        m_groupStart = true;
    }

    void CloseGroup() {
        // Text is flushed under the inner format before the outer state returns. A '}' with
        // nothing stacked leaves the state as it is.
        Flush();
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (!m_stack.isEmpty())
            m_state = m_stack.takeLast();
    }

    // Reads a control word or symbol after its backslash.
    void ControlWord() {
        // Only the first control word after '{' may name a destination; any other token clears the
        // flag.
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        if (m_pos >= m_bytes.size())
            return;
        const char c = m_bytes[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            Symbol(c, groupStart);
            return;
        }
        QByteArray word;
        while (m_pos < m_bytes.size() && IsLetter(m_bytes[m_pos])) {
            if (word.size() < kMaxWordLength)
                word.append(m_bytes[m_pos]);
            ++m_pos;
        }
        std::optional<long long> number;
        bool negative = false;
        if (m_pos < m_bytes.size() && m_bytes[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        long long value = 0;
        bool digits = false;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] >= '0' && m_bytes[m_pos] <= '9') {
            digits = true;
            // The value is capped at 2^40, which leaves room for another digit without overflow.
            // Uses clamp it again to their own ranges.
            value = std::min<long long>(value * 10 + (m_bytes[m_pos] - '0'), 1LL << 40);
            ++m_pos;
        }
        if (digits)
            number = negative ? -value : value;
        if (m_pos < m_bytes.size() && m_bytes[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the word
        Word(word, number, groupStart);
    }

    void Symbol(char c, bool groupStart) {
        switch (c) {
        case '\'': {
            // A byte in the file's code page, as two hexadecimal digits.
            const QByteArray hex = m_bytes.mid(m_pos, 2);
            bool ok = false;
            const int byte = hex.size() == 2 ? hex.toInt(&ok, 16) : 0;
            if (ok) {
                m_pos += 2;
                if (m_skipFallback > 0)
                    --m_skipFallback;
                else
                    AddByte(char(byte));
            }
            break;
        }
        case '*':
            if (groupStart)
                m_state.skip = true; // an optional destination this reader does not know
            break;
        case '~':
            AddText(QString(QChar(0x00A0)));
            break;
        case '_':
            AddText(QString(QChar(0x2011)));
            break;
        case '\\':
        case '{':
        case '}':
            AddByte(c);
            break;
        // A backslash before a raw line end is a paragraph break.
        case '\r':
        case '\n':
            NewParagraph();
            break;
        default:
            break; // \- and others show nothing
        }
    }

    void Word(const QByteArray& word, std::optional<long long> number, bool groupStart) {
        // A word without a number counts as 1, so \b turns bold on and \b0 turns it off. clampInt
        // keeps large numbers within int.
        const long long n = number.value_or(1);
        const auto clampInt = [](long long v) {
            return int(std::clamp<long long>(v, -1'000'000, 1'000'000));
        };
        if (groupStart && IsSkippedDestination(word)) {
            m_state.skip = true;
            return;
        }
        // The table sets skip so that its text shows nothing, and it restarts the list. With
        // "{\colortbl;\red255\green0\blue0;}", the empty first entry gives 0 at index 0 and the
        // second gives 0xFF0000 at index 1.
        if (word == "colortbl") {
            m_state.colourTable = true;
            m_state.skip = true;
            m_colours.clear();
            m_pendingColour = 0;
        } else if (word == "red" || word == "green" || word == "blue") {
            const unsigned part = unsigned(std::clamp<long long>(n, 0, 255));
            const int shift = word == "red" ? 16 : word == "green" ? 8 : 0;
            // Each component replaces its own byte of the 0xRRGGBB value, clamped to 0–255.
            m_pendingColour = (m_pendingColour & ~(0xFFu << shift)) | (part << shift);
        } else if (word == "ansicpg") {
            SetCodePage(clampInt(n));
        } else if (word == "par" || word == "sect" || word == "page") {
            NewParagraph();
        } else if (word == "line") {
            // This breaks the line inside the paragraph rather than starting a new paragraph.
            AddText(QString(QChar(0x2028)));
        } else if (word == "tab") {
            AddText(QStringLiteral("\t"));
        } else if (word == "b") {
            SetFormat([&](RtfFormat& f) { f.bold = n != 0; });
        } else if (word == "i") {
            SetFormat([&](RtfFormat& f) { f.italic = n != 0; });
        } else if (word == "ul") {
            SetFormat([&](RtfFormat& f) { f.underline = n != 0; });
        } else if (word == "ulnone") {
            SetFormat([](RtfFormat& f) { f.underline = false; });
        } else if (word == "fs") {
            // Kept readable: from 4 to 72 points.
            SetFormat([&](RtfFormat& f) { f.halfPoints = std::clamp(clampInt(n), 8, 144); });
        } else if (word == "cf") {
            const long long index = n;
            SetFormat([&](RtfFormat& f) {
                // Index 0, and any index past the table, leaves the run uncoloured.
                f.coloured = index > 0 && index < m_colours.size();
                f.colour = f.coloured ? m_colours[qsizetype(index)] : 0;
            });
        } else if (word == "plain") {
            SetFormat([](RtfFormat& f) { f = RtfFormat(); });
        } else if (word == "uc") {
            m_state.unicodeSkip = std::clamp(clampInt(n), 0, 8);
        } else if (word == "u" && number) {
            // A signed 16-bit code unit, then characters for readers that do not know \u.
            int unit = clampInt(*number);
            if (unit < 0)
                unit += 65536;
            if (unit < 0 || unit > 0xFFFF)
                unit = 0xFFFD; // no such code unit: the replacement character
            AddText(QString(QChar(char16_t(unit))));
            // The next unicodeSkip raw bytes or \'hh symbols are dropped as fallback. The count is
            // set even inside a skipped group.
            m_skipFallback = m_state.unicodeSkip;
        } else if (word == "lquote") {
            AddText(QString(QChar(0x2018)));
        } else if (word == "rquote") {
            AddText(QString(QChar(0x2019)));
        } else if (word == "ldblquote") {
            AddText(QString(QChar(0x201C)));
        } else if (word == "rdblquote") {
            AddText(QString(QChar(0x201D)));
        } else if (word == "emdash") {
            AddText(QString(QChar(0x2014)));
        } else if (word == "endash") {
            AddText(QString(QChar(0x2013)));
        } else if (word == "bullet") {
            AddText(QString(QChar(0x2022)));
        }
    }

    template <typename Change> void SetFormat(Change change) {
        Flush();
        change(m_state.format);
    }

    void SetCodePage(int page) {
        // The decoder is reset first, so a page QStringDecoder cannot name falls back to the
        // Windows-1252 table. Page 65001 is UTF-8; any other page is asked for by the name
        // "windows-N".
        m_decoder.reset();
        if (page == 1252 || page <= 0)
            return; // read by our own table
        const QByteArray name =
            page == 65001 ? QByteArray("UTF-8") : "windows-" + QByteArray::number(page);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            m_decoder.emplace(std::move(decoder));
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void AddByte(char c) {
        // Fallback bytes are counted off before the skip test, so the count runs down in skipped
        // groups too.
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        if (!m_state.skip)
            m_pendingBytes.append(c);
    }

    void AddText(const QString& text) {
        if (m_state.skip)
            return;
        // Bytes read before an inserted character are decoded first, so the order of the text is
        // kept.
        FlushBytes();
        m_pendingText += text;
    }

    void FlushBytes() {
        if (m_pendingBytes.isEmpty())
            return;
        // Bytes gathered between insertions are decoded together, so a character spread over
        // several \'hh bytes in a multi-byte code page decodes whole.
        m_pendingText +=
            m_decoder ? m_decoder->decode(m_pendingBytes) : FromWindows1252(m_pendingBytes);
        m_pendingBytes.clear();
    }

    // Ends the current run.
    void Flush() {
        FlushBytes();
        if (m_pendingText.isEmpty())
            return;
        // Text in the same format as the last run joins that run.
        QList<RtfRun>& runs = m_document.paragraphs.last().runs;
        // Text waiting here was all read under the current format: every change flushes first.
        if (!runs.isEmpty() && runs.last().format == m_state.format)
            runs.last().text += m_pendingText;
        else
            runs.append({m_pendingText, m_state.format});
        m_pendingText.clear();
    }

    void NewParagraph() {
        // A \par inside a skipped group, such as a header, adds no paragraph.
        if (m_state.skip)
            return;
        Flush();
        m_document.paragraphs.append(RtfParagraph());
    }

    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
    RtfDocument m_document;
    State m_state;
    QList<State> m_stack;
    // This counts groups opened past kMaxDepth and not yet closed.
    int m_overflow = 0;
    bool m_groupStart = false;
    int m_skipFallback = 0;
    // Entry 0 stands for the default colour until a colour table rebuilds the list.
    QList<unsigned> m_colours{0};
    // This holds the colour being built from \red, \green and \blue until the next ';'.
    unsigned m_pendingColour = 0;
    QByteArray m_pendingBytes;
    QString m_pendingText;
    std::optional<QStringDecoder> m_decoder;
};

} // namespace

// Paragraphs are joined by '\n' and run formats are dropped. Characters from \line stay as U+2028.
QString RtfDocument::PlainText() const {
    QStringList lines;
    for (const RtfParagraph& paragraph : paragraphs) {
        QString line;
        for (const RtfRun& run : paragraph.runs)
            line += run.text;
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

RtfDocument ReadRtf(const QByteArray& bytes) {
    return Reader(bytes).Read();
}

} // namespace kestrane
