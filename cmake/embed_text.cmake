# Writes OUTPUT, a C++ source defining `std::string_view NAME()` that returns the text of the
# files INPUTS (a ;-list) one after the other. Run as: cmake -DOUTPUT=... -DNAME=...
# -DINPUTS=... -P embed_text.cmake
set(text "")
foreach(input ${INPUTS})
  file(READ "${input}" content)
  string(APPEND text "${content}")
endforeach()
set(delimiter "f90_runtime")
file(WRITE "${OUTPUT}.tmp"
  "// Made at build time from the run-time Fortran sources; do not edit.\n"
  "#include <string_view>\n\n"
  "namespace transbas::runnable {\n\n"
  "std::string_view ${NAME}() {\n"
  "  static constexpr std::string_view text = R\"${delimiter}(${text})${delimiter}\";\n"
  "  return text;\n"
  "}\n\n"
  "}  // namespace transbas::runnable\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
