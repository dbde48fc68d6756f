# Writes the programs' identity (src/foundation/Identity.h) as NSIS defines, one
# "!define IDENTITY_<Name> "<value>"" a line, for installer/Tarvel.nsi.
# Usage: cmake -DOUT=<file> -P cmake/IdentityNsh.cmake
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(STRINGS "${root}/src/foundation/Identity.h" lines
     REGEX "^inline constexpr wchar_t [A-Za-z]+\\[\\] = L\"[^\"]*\";$")
set(text "; Generated from src/foundation/Identity.h by cmake/IdentityNsh.cmake: do not edit.\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^inline constexpr wchar_t ([A-Za-z]+)\\[\\] = L\"([^\"]*)\";$"
         "!define IDENTITY_\\1 \"\\2\"\n" define "${line}")
  string(APPEND text "${define}")
endforeach()
if(NOT lines)
  message(FATAL_ERROR "no identity values in src/foundation/Identity.h")
endif()
file(WRITE "${OUT}" "${text}")
