# The warnings every target compiles with. A build with the tests (scripts/build,
# scripts/test, CI) makes them errors, so a warning never lands; a release build
# (TARVEL_BUILD_TESTS=OFF: scripts/release, scripts/package's release path) keeps
# them warnings, so a publisher's newer compiler never stops a release.
if(MINGW)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
  if(TARVEL_BUILD_TESTS)
    add_compile_options(-Werror)
  endif()
endif()

# tarvel_declares_forms(TARGET ...)
# For targets that declare forms or include a form's declaration: form and control
# descriptions are designated initialisers that leave most fields at their
# defaults, and GCC 12 warns about every such field. PRIVATE to each target, so
# no other target loses the warning.
function(tarvel_declares_forms)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-missing-field-initializers>)
  endforeach()
endfunction()
