#pragma once

#include <cstdint>

namespace kestrane {

// The pseudo-random generator of the Windows runtime that earlier versions of the program used
// to scramble stored passwords, reproduced bit for bit so that their settings files still
// decode: a 24-bit linear congruential state, a reseed from the bit pattern of a negative float
// and a mix with the high word of a double.
class RuntimeRandom {
public:
    static constexpr std::uint32_t kInitialState = 0x050000;

    // A plain draw in [0, 1).
    float Next();
    // Replaces the state from the 32-bit pattern of `x` and returns the next draw.
    float Reseed(float x);
    // Folds the high 32 bits of `v` into the middle 16 bits of the state.
    void Mix(double v);

    std::uint32_t State() const { return m_state; }

    // The one generator of the process: every password scrambling draws from it.
    static RuntimeRandom& Process();

private:
    std::uint32_t m_state = kInitialState;
};

} // namespace kestrane
