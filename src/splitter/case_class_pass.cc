#include "splitter/case_class_pass.h"

#include "runtime/files/file_table.h"
#include "runtime/services.h"
#include "splitter/program_variables.h"

namespace velko {
namespace {

constexpr int kSourceFile = 1;
constexpr int kOutputFile = 2;
constexpr int kReturn = 13;

ByteString mapped(Runtime& rt, CaseMapping mapping, ByteString s) {
  return mapping == CaseMapping::upper ? upper_case(rt, std::move(s))
                                       : lower_case(rt, std::move(s));
}

}  // namespace

void run_case_class_pass(Runtime& rt, ProgramVariables& v, CaseMapping mapping,
                         const ByteString& output_name, ByteString& summary) {
  open(rt, v.source_name, kSourceFile, FileTable::kDefaultBuffer, FileMode::input);
  open(rt, output_name, kOutputFile, FileTable::kDefaultBuffer, FileMode::output);
  while (end_of_file(rt, kSourceFile) == 0) {
    read_item(rt, kSourceFile, v.current_item);
    // Only the first byte counts: an item whose first byte is not a letter of the other
    // case, and an empty item, passes in both passes.
    ByteString a = first_character(rt, v.current_item);
    ByteString b = mapped(rt, mapping, first_character(rt, v.current_item));
    if (equal(rt, std::move(a), std::move(b))) {
      write_line(rt, kOutputFile, v.current_item);
      ByteString t1 = concat(rt, summary, v.current_item);
      ByteString t2 = one_byte_string(rt, kReturn);
      assign(rt, summary, concat(rt, std::move(t1), std::move(t2)));
    }
  }
  close_all_files(rt);
}

}  // namespace velko
