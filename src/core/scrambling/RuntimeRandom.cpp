/*
 * A 24-bit linear congruential generator whose draws are the state divided by 2^24. Reseed sets
 * the state from a float's bit pattern, and Mix overwrites bits 8 to 23 while keeping the top and
 * low bytes. Process gives every caller one shared instance.
 */
#include "scrambling/RuntimeRandom.h"

#include <bit>

namespace kestrane {

namespace {
constexpr std::uint32_t kMask24 = 0xFFFFFF;
constexpr float kTwoPow24 = 16777216.0F;
} // namespace

float RuntimeRandom::Next() {
    m_state = (m_state * 0x43FD43FDU + 0xC39EC3U) & kMask24;
    return static_cast<float>(m_state) / kTwoPow24;
}

float RuntimeRandom::Reseed(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    m_state = (bits + (bits >> 24)) & kMask24;
    return Next();
}

void RuntimeRandom::Mix(double v) {
    const auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(v) >> 32);
    const std::uint32_t folded = (high & 0xFFFF) ^ (high >> 16);
    m_state = (m_state & 0xFF0000FFU) | (folded << 8);
}

RuntimeRandom& RuntimeRandom::Process() {
    static RuntimeRandom generator;
    return generator;
}

} // namespace kestrane
