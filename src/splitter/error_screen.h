#pragma once

namespace velko {

struct Runtime;

// The target of the error trap: one notice, the usage, whom to contact; then the end. The
// same for every error.
void show_error_screen(Runtime& rt);

}  // namespace velko
