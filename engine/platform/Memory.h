#pragma once

namespace eng {

// The process's resident memory in KiB (0 when the system does not tell), for soaks and benchmarks.
long residentKiB();

}  // namespace eng
