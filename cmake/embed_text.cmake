# Writes OUTPUT, a C++ source defining `std::string_view NAME()` that returns the text of the
# files INPUTS (a ;-list) one after the other. Run as: cmake -DOUTPUT=... -DNAME=...
# -DINPUTS=... -P embed_text.cmake
# The text is cut into literals of at most 30000 characters, below the length a compiler is
# required to take (clang warns about longer ones).
set(text "")
foreach(input ${INPUTS})
  file(READ "${input}" content)
  string(APPEND text "${content}")
endforeach()
set(delimiter "f90_runtime")
set(parts "")
string(LENGTH "${text}" length)
set(offset 0)
while(offset LESS length)
  string(SUBSTRING "${text}" ${offset} 30000 part)
  string(APPEND parts "      R\"${delimiter}(${part})${delimiter}\",\n")
  math(EXPR offset "${offset} + 30000")
endwhile()
file(WRITE "${OUTPUT}.tmp"
  "// Made at build time from the run-time Fortran sources; do not edit.\n"
  "#include <string>\n"
  "#include <string_view>\n\n"
  "namespace transbas::runnable {\n\n"
  "std::string_view ${NAME}() {\n"
  "  static const std::string text = [] {\n"
  "    static constexpr std::string_view parts[] = {\n"
  "${parts}"
  "    };\n"
  "    std::string whole;\n"
  "    for (std::string_view part : parts) whole += part;\n"
  "    return whole;\n"
  "  }();\n"
  "  return text;\n"
  "}\n\n"
  "}  // namespace transbas::runnable\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
