/*
 * Turns a failure into a thrown RunTimeError whose file name starts empty.
 */
#include "runtime/errors/raise_error.h"

namespace velko {

void raise_error(ErrorNumber number) {
  throw RunTimeError{number, {}, {}};
}

void raise_error(HostFailure failure) {
  throw RunTimeError{failure.number, {}, std::string(failure.reason)};
}

}  // namespace velko
