// The time the program spends waiting for its exports to reach the disk,
// kept apart from the rest of its own work: a sync costs what the disk
// costs, nothing the program could do faster.
#pragma once

#include <cstdint>

namespace bench {

// Nanoseconds spent in fsync and fdatasync by this process so far.
std::int64_t SyncTimeNs();

}  // namespace bench
