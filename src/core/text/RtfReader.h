#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A reader of the rich text (RTF) the version history is written in: paragraphs of runs with
// bold, italic, underline, size and colour. The file comes from the network, so anything
// damaged or hostile reads as far as it can, in time proportional to its length.
namespace kestrane {

struct RtfFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;   // the font size in half points (RTF's unit), 8 to 144
    unsigned colour = 0;   // 0xRRGGBB
    bool coloured = false; // false: the text's default colour

    bool operator==(const RtfFormat&) const = default;
};

struct RtfRun {
    QString text; // a line break inside a paragraph is U+2028
    RtfFormat format;
};

struct RtfParagraph {
    QList<RtfRun> runs;
};

struct RtfDocument {
    QList<RtfParagraph> paragraphs;
    // All the text, paragraphs separated by "\n".
    QString PlainText() const;
};

RtfDocument ReadRtf(const QByteArray& bytes);

} // namespace kestrane
