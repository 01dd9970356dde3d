/*
 * Scrambles bytes with a stream of draws from a RuntimeRandom, and packs bytes into printable
 * text. SetKeyString reseeds the generator from the key, and DoXor then uses one draw per byte.
 * Unscrambling therefore needs the same key set again just before it, because any draw taken in
 * between shifts the stream. Stretch and Shrink are a separate packing pair that uses no key, and
 * Shrink reverses Stretch.
 */
#include "scrambling/Cipher.h"

#include "scrambling/RuntimeRandom.h"

namespace kestrane {

namespace {
constexpr int kPrintableBase = 59; // ";"
} // namespace

Cipher::Cipher(RuntimeRandom& generator) : m_random(generator) {}

Cipher::Cipher() : Cipher(RuntimeRandom::Process()) {}

void Cipher::SetKeyString(const QByteArray& key) {
    m_key = key;
    SeedFromKey();
}

void Cipher::SeedFromKey() {
    // Reseed(-1.0F) replaces the whole state first, so the key alone decides the stream. Each key
    // byte then scales a draw into a negative float, which reseeds the generator again.
    m_random.Mix(m_random.Reseed(-1.0F));
    for (const char c : m_key) {
        const float draw = m_random.Next();
        const float x = -(draw * static_cast<float>(static_cast<unsigned char>(c)));
        m_random.Mix(m_random.Reseed(x));
    }
}

void Cipher::DoXor() {
    for (char& c : m_text) {
        // A draw in [0, 1) times 256 truncates to 0..255, so each text byte is XORed with one such
        // value.
        const int k = static_cast<int>(m_random.Next() * 256.0F);
        c = static_cast<char>(static_cast<unsigned char>(c) ^ k);
    }
}

// Each three bytes give their low six bits as three characters, and their top two bits, weighted
// 16, 4 and 1, as a fourth: 255, 0, 65 become "z;<l". A short last group still gets a packing
// character at the end, so n bytes take n + ceil(n/3) characters.
void Cipher::Stretch() {
    QByteArray packed;
    packed.reserve(m_text.size() + (m_text.size() + 2) / 3);
    int collected = 0;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const int byte = static_cast<unsigned char>(m_text[i]);
        static constexpr int kWeights[3] = {16, 4, 1};
        const int position = static_cast<int>(i % 3);
        packed.append(static_cast<char>(byte % 64 + kPrintableBase));
        collected += (byte / 64) * kWeights[position];
        if (position == 2) {
            packed.append(static_cast<char>(collected + kPrintableBase));
            collected = 0;
        }
    }
    if (m_text.size() % 3 != 0)
        packed.append(static_cast<char>(collected + kPrintableBase));
    m_text = packed;
}

void Cipher::Shrink() {
    const qsizetype length = m_text.size();
    if (length == 0)
        return;
    // Reverses that count: length 6, from four bytes, gives 5 - 1 = 4 bytes.
    const qsizetype count = (length - 1) - (length - 1) / 4;
    QByteArray bytes;
    bytes.reserve(count);
    for (qsizetype j = 0; j < count; ++j) {
        const qsizetype group = j / 3;
        const int position = static_cast<int>(j % 3);
        const int low = static_cast<unsigned char>(m_text[group * 4 + position]) - kPrintableBase;
        // A short last group has its packing character at the very end, not at group*4+3.
        const qsizetype packingAt = std::min(group * 4 + 3, length - 1);
        const int packing = static_cast<unsigned char>(m_text[packingAt]) - kPrintableBase;
        static constexpr int kDivisors[3] = {16, 4, 1};
        const int top = (packing / kDivisors[position]) % 4;
        bytes.append(static_cast<char>((top * 64 + low) & 0xFF));
    }
    m_text = bytes;
}

} // namespace kestrane
