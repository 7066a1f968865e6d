# cmake -DINPUT=<file> -DOUTPUT=<source> -DNAME=<function> -P EmbedFile.cmake
# Writes a source that defines `std::span<const unsigned char> tavoro::platform::<function>()`.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes ${hex})
file(WRITE ${OUTPUT} "#include <span>
namespace tavoro::platform {
std::span<const unsigned char> ${NAME}() {
  alignas(8) static const unsigned char bytes[] = {${bytes}};
  return bytes;
}
}
")
