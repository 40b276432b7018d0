#pragma once

namespace velko {

// Tab stops stand every 8 columns: at columns 1, 9, 17 and on.
constexpr int kTabStop = 8;

// The column that a tab at `column` (from 1) moves to: the next stop after it.
constexpr int next_tab_stop(int column) {
  return ((column - 1) / kTabStop + 1) * kTabStop + 1;
}

}  // namespace velko
