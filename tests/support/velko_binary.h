#pragma once

#include <string>

namespace velko::test_support {

// The velko that the build made, which the tests run as a user would.
inline const std::string kVelko = VELKO_BINARY;

}  // namespace velko::test_support
