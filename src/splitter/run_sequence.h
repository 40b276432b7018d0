#pragma once

namespace velko {

struct Runtime;

// The program: splits the source that the command tail names into NAME + "U" (items that
// begin with a capital or with no letter) and NAME + "D" (items that begin with a small
// letter or with no letter), and shows what went where.
void run_sequence(Runtime& rt);

}  // namespace velko
