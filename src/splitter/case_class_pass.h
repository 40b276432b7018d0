#pragma once

namespace velko {

class ByteString;
struct ProgramVariables;
struct Runtime;

enum class CaseMapping { upper, lower };

// Copies into the file `output_name` every item of the source whose first byte the case
// mapping leaves unchanged, and appends each, with a carriage return, to `summary`. The
// source is file 1 and the output file 2; both are closed on return.
void run_case_class_pass(Runtime& rt, ProgramVariables& v, CaseMapping mapping,
                         const ByteString& output_name, ByteString& summary);

}  // namespace velko
