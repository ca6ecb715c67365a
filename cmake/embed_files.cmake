# Writes a C++ source that carries files as constant byte arrays, run at build
# time as `cmake -DOUTPUT=<file.cpp> -DNAMESPACE=<ns> -DFILES=<name=path;...> -P`.
# Each name becomes `extern const std::string_view <name>`, the file's bytes
# exactly (a trailing zero keeps an empty file's array legal and is not part of
# the view).
cmake_minimum_required(VERSION 3.25)

set(source "// Generated from the files named below at build time; do not edit.\n")
string(APPEND source "#include <string_view>\n\nnamespace ${NAMESPACE} {\nnamespace {\n")
set(views "")
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${entry}" ${from} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  # Sixteen bytes a line keeps the generated file readable.
  string(REPEAT "'\\\\x[0-9a-f][0-9a-f]'," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  get_filename_component(file_name "${path}" NAME)
  string(APPEND source "// ${file_name}\nconst char ${name}_bytes[] = {\n${bytes}'\\0'};\n")
  string(APPEND views "extern const std::string_view ${name}(${name}_bytes, ${size});\n")
endforeach()
string(APPEND source "}  // namespace\n\n${views}\n}  // namespace ${NAMESPACE}\n")

include(${CMAKE_CURRENT_LIST_DIR}/write_if_changed.cmake)
write_if_changed("${OUTPUT}" "${source}")
