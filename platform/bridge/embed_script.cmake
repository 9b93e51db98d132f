# Turns bridge.js into a C++ source: cmake -DINPUT=... -DOUTPUT=... -P embed_script.cmake
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUTPUT}" "// Generated from bridge.js; do not edit.\n#include \"bridge/bridge_script.h\"\n\nnamespace quorvel::platform {\n\nstatic char const data[] = { ${bytes} 0x00 };\nstd::string_view const bridge_script { data, sizeof(data) - 1 };\n\n}\n")
