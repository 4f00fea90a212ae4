#pragma once

// sin for blocks of floats, giving exactly what Debian 12's C library gives
// for sinf (glibc 2.36) on a processor with fused multiply-add, several values
// at a time. The Strange character calls sinf once a sample, and the golden
// recording pins its every bit, so only the library's own steps will do.
// InlineSineTest compares it with std::sin on a wide sweep of inputs; every
// one of the 2^32 patterns was compared once by hand.
namespace inlinesine
{
// out[i] = std::sin (in[i]) for n values; in and out may be the same.
void sin (const float* in, float* out, int n) noexcept;
} // namespace inlinesine
