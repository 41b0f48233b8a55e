#pragma once
#include <cstdint>

// The millisecond counter as a 32-bit number: it wraps after about 49 days, so durations are
// always taken as differences modulo 2^32 (TicksDesde), never by comparing two ticks.
std::uint32_t TickMs();
inline std::uint32_t TicksDesde(std::uint32_t inicio, std::uint32_t ahora) { return ahora - inicio; }
