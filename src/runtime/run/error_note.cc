/*
 * Overwrites the current error and its location on each call, but sets the run's first error and
 * its cause only while none is recorded.
 */
#include "runtime/run/error_note.h"

#include "runtime/runtime.h"

namespace velko {

void note_error(Runtime& rt, const RunTimeError& error) {
  ErrorState& e = rt.errors;
  e.current = number_of(error.number);
  if (e.first_error == 0) {
    e.first_error = e.current;
    e.first_cause = {error.file, error.host_reason};
    if (e.first_cause.file.empty()) e.first_cause.file = rt.files.name_being_read();
  }
  e.location = location_of(e.call_in_progress);
}

}  // namespace velko
