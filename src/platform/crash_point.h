#pragma once
// Named points where a test may have the process die as a crash would, to show
// what a kill at exactly that step leaves behind. Armed by ORDERS_CRASH_AT
// ("name" or "name:N" for the N-th time the point is reached) or by
// ArmCrashPoint; unarmed, a point costs one comparison.
#include <string>
#include <string_view>

namespace platform {

// Dies by SIGKILL when this is the armed point (and its count is reached).
void CrashPoint(std::string_view name);

// Arms a point in this process, as ORDERS_CRASH_AT would; "" disarms.
void ArmCrashPoint(std::string setting);

}  // namespace platform
