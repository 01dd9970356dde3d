#pragma once

#include <QByteArray>

namespace kestrane {

class RuntimeRandom;

// A symmetric scrambling of bytes with a key-seeded stream, and a packing of any bytes into
// printable characters. Setting the key reseeds the generator completely, so results do not
// depend on earlier draws.
class Cipher {
public:
    explicit Cipher(RuntimeRandom& generator);
    Cipher();

    void SetKeyString(const QByteArray& key);
    void SetText(const QByteArray& text) { m_text = text; }
    const QByteArray& Text() const { return m_text; }

    // Scrambles or unscrambles the text in place (the same operation does both).
    void DoXor();
    // Packs the text into characters ";" to "z": four for every three bytes.
    void Stretch();
    // The inverse of Stretch.
    void Shrink();

private:
    void SeedFromKey();

    RuntimeRandom& m_random;
    QByteArray m_key;
    QByteArray m_text;
};

} // namespace kestrane
