# Writes OUTPUT, a C++ source that defines the std::string_view NAME (in
# namespace vrn) holding the bytes of INPUT, so a data file ships inside the
# program. Run at build time: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n" bytes "${bytes}")
get_filename_component(source_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${source_name} at build time; edit that file instead.
#include <string_view>

namespace vrn {

namespace {
const char kBytes[] = {
${bytes}};
}  // namespace

extern const std::string_view ${NAME};
const std::string_view ${NAME}(kBytes, sizeof kBytes);

}  // namespace vrn
")
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.tmp")
