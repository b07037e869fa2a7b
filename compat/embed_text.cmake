# Turns a text file into a C++ byte array at build time (hex, so that no
# character of the text needs escaping). Called with -DIN=... -DOUT=... -DNAME=...
file(READ "${IN}" content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
"// Generated from ${IN}; do not edit.\n#pragma once\nnamespace ajustor::embedded {\ninline constexpr unsigned char ${NAME}[] = {\n${bytes}\n0x00};\ninline constexpr unsigned long ${NAME}_size = ${byte_count};\n}\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
