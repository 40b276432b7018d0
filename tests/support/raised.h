#pragma once

#include "runtime/errors/raise_error.h"

namespace velko::test_support {

// The run-time error that `action` raises, or ErrorNumber::none when it raises none.
template <class Action>
ErrorNumber error_of(Action&& action) {
  try {
    action();
  } catch (const RunTimeError& e) {
    return e.number;
  }
  return ErrorNumber::none;
}

}  // namespace velko::test_support
