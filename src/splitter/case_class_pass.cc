#include "splitter/case_class_pass.h"

#include "runtime/services.h"
#include "splitter/program_variables.h"

namespace velko {
namespace {

constexpr int kSourceFile = 1;
constexpr int kOutputFile = 2;
constexpr int kReturn = 13;

// first_character(item) = mapping(first_character(item)), in one step with the same charges.
bool first_character_kept(Runtime& rt, CaseMapping mapping, const ByteString& item) {
  return mapping == CaseMapping::upper ? first_character_kept_by_upper_case(rt, item)
                                       : first_character_kept_by_lower_case(rt, item);
}

}  // namespace

void run_case_class_pass(Runtime& rt, ProgramVariables& v, CaseMapping mapping,
                         const ByteString& output_name, ByteString& summary) {
  open(rt, v.source_name, kSourceFile, kDefaultBufferRequest, FileMode::input);
  open(rt, output_name, kOutputFile, kDefaultBufferRequest, FileMode::output);
  while (end_of_file(rt, kSourceFile) == 0) {
    read_item(rt, kSourceFile, v.current_item);
    // Only the first byte counts: an item whose first byte is not a letter of the other
    // case, and an empty item, passes in both passes.
    if (first_character_kept(rt, mapping, v.current_item)) {
      write_line(rt, kOutputFile, v.current_item);
      // summary = summary + item + CR, in one step with the charges of its three steps.
      append_with_byte(rt, summary, v.current_item, kReturn);
    }
  }
  close_all_files(rt);
}

}  // namespace velko
