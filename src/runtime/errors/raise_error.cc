#include "runtime/errors/raise_error.h"

namespace velko {

void raise_error(ErrorNumber number) {
  throw RunTimeError{number};
}

}  // namespace velko
