# Writes the programs' identity (src/foundation/Identity.h) as installer defines:
# for installer/Tarvel.nsi one "!define IDENTITY_<Name> "<value>"" a line, or with
# FORMAT=wxi a WiX include of "<?define IDENTITY_<Name> = "<value>" ?>" for
# installer/Tarvel.wxs.
# Usage: cmake -DOUT=<file> [-DFORMAT=wxi] -P cmake/IdentityNsh.cmake
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(STRINGS "${root}/src/foundation/Identity.h" lines
     REGEX "^inline constexpr wchar_t [A-Za-z]+\\[\\] = L\"[^\"]*\";$")
if(FORMAT STREQUAL "wxi")
  set(text "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Generated from src/foundation/Identity.h by cmake/IdentityNsh.cmake: do not edit. -->\n<Include>\n")
  set(pattern "  <?define IDENTITY_\\1 = \"\\2\" ?>\n")
  set(tail "</Include>\n")
else()
  set(text "; Generated from src/foundation/Identity.h by cmake/IdentityNsh.cmake: do not edit.\n")
  set(pattern "!define IDENTITY_\\1 \"\\2\"\n")
  set(tail "")
endif()
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^inline constexpr wchar_t ([A-Za-z]+)\\[\\] = L\"([^\"]*)\";$"
         "${pattern}" define "${line}")
  string(APPEND text "${define}")
endforeach()
if(NOT lines)
  message(FATAL_ERROR "no identity values in src/foundation/Identity.h")
endif()
file(WRITE "${OUT}" "${text}${tail}")
