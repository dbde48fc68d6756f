# Pictures the programs' .rc files compile in (drawn by tools/make-resources.py).
set(TARVEL_PICTURES
  ${CMAKE_SOURCE_DIR}/resources/TarvelPictures.rc
  ${CMAKE_SOURCE_DIR}/resources/Tarvel.ico
  ${CMAKE_SOURCE_DIR}/resources/logo.bmp
  ${CMAKE_SOURCE_DIR}/resources/contact.bmp)
foreach(n RANGE 7)
  list(APPEND TARVEL_PICTURES ${CMAKE_SOURCE_DIR}/resources/tray/frame${n}.ico)
endforeach()
list(APPEND TARVEL_PICTURES ${CMAKE_SOURCE_DIR}/resources/tray/paused.ico)

# The product's name in the version resources, from the programs' identity.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/foundation/Identity.h RC_PRODUCT_NAME
     REGEX "^inline constexpr wchar_t ProductName\\[\\] = L\"[^\"]*\";$")
string(REGEX MATCH "L\"([^\"]*)\"" RC_PRODUCT_NAME "${RC_PRODUCT_NAME}")
set(RC_PRODUCT_NAME "${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/foundation/Identity.h)

# tarvel_program(NAME SOURCES ... RC file VERSION x.y.z.w DESCRIPTION text LIBS ...
#                [OUTPUT_NAME file name without suffix] [SUFFIX .scr] [NEXT] [FORMS])
# A Windows GUI program with its version resource and manifest, copied into the
# staged installation folder after every build, signed first when the build signs.
# NEXT (test builds): also <NAME>_next, the same program one build number higher,
# signed alike and put into <build>/next/, which the update tests publish.
# FORMS: its sources include form declarations (tarvel_declares_forms).
function(tarvel_program name)
  cmake_parse_arguments(P "NEXT;FORMS" "RC;VERSION;DESCRIPTION;OUTPUT_NAME;SUFFIX" "SOURCES;LIBS" ${ARGN})
  string(REPLACE "." "," RC_VERSION_COMMAS "${P_VERSION}")
  set(RC_VERSION "${P_VERSION}")
  set(RC_DESCRIPTION "${P_DESCRIPTION}")
  set(RC_INTERNAL_NAME "${name}")
  set(RC_ORIGINAL_FILENAME "${name}.exe")
  set(RC_COMMENTS "")
  # What scripts/package reads: a build with the tests carries their throw-away
  # catalogue key and loopback origin, and must never be packed as a release.
  if(TARVEL_BUILD_TESTS OR TARVEL_TEST_SIGNING)
    set(RC_BUILD_KIND tests)
  else()
    set(RC_BUILD_KIND release)
  endif()
  # A file named apart from its target (the screen saver Tarvel.scr).
  if(P_OUTPUT_NAME OR P_SUFFIX)
    if(NOT P_OUTPUT_NAME)
      set(P_OUTPUT_NAME ${name})
    endif()
    if(NOT P_SUFFIX)
      set(P_SUFFIX .exe)
    endif()
    set(RC_INTERNAL_NAME "${P_OUTPUT_NAME}")
    set(RC_ORIGINAL_FILENAME "${P_OUTPUT_NAME}${P_SUFFIX}")
  endif()
  set(gen ${CMAKE_BINARY_DIR}/generated)
  configure_file(${CMAKE_SOURCE_DIR}/resources/Version.rc.in ${gen}/${name}Version.rc @ONLY)
  add_executable(${name} WIN32 ${P_SOURCES} ${P_RC} ${CMAKE_SOURCE_DIR}/src/base/Terminate.cpp)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  if(P_FORMS)
    tarvel_declares_forms(${name})
  endif()
  if(P_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME} SUFFIX ${P_SUFFIX})
  endif()
  if(MINGW)
    target_link_options(${name} PRIVATE -municode)
  endif()
  set_property(SOURCE ${P_RC} APPEND PROPERTY INCLUDE_DIRECTORIES
               ${gen} ${CMAKE_SOURCE_DIR}/resources)
  set_property(SOURCE ${P_RC} APPEND PROPERTY OBJECT_DEPENDS
               ${gen}/${name}Version.rc ${CMAKE_SOURCE_DIR}/resources/Tarvel.manifest)
  # The pictures are named inside the .rc files, which the build does not scan.
  set_property(SOURCE ${P_RC} APPEND PROPERTY OBJECT_DEPENDS ${TARVEL_PICTURES})
  # Signed (when the build has a signer) before it is staged.
  tarvel_sign(${name})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVEL_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${TARVEL_DIST_DIR}/)

  if(P_NEXT AND TARVEL_BUILD_TESTS)
    string(REGEX MATCH "^(.*\\.)([0-9]+)$" _ "${P_VERSION}")
    math(EXPR build_number "${CMAKE_MATCH_2} + 1")
    set(RC_VERSION "${CMAKE_MATCH_1}${build_number}")
    string(REPLACE "." "," RC_VERSION_COMMAS "${RC_VERSION}")
    set_property(GLOBAL PROPERTY TARVEL_NEXT_VERSION_${name} ${RC_VERSION})
    # A copy of the .rc beside its own version resource: a quoted #include looks in
    # the including file's folder first, so the copy picks up the higher version.
    get_filename_component(rc_name ${P_RC} NAME)
    configure_file(${CMAKE_SOURCE_DIR}/resources/Version.rc.in ${gen}/next/${name}Version.rc @ONLY)
    configure_file(${P_RC} ${gen}/next/${rc_name} COPYONLY)
    set(next_rc ${gen}/next/${rc_name})
    add_executable(${name}_next WIN32 EXCLUDE_FROM_ALL ${P_SOURCES} ${next_rc}
                   ${CMAKE_SOURCE_DIR}/src/base/Terminate.cpp)
    target_link_libraries(${name}_next PRIVATE ${P_LIBS})
    if(P_FORMS)
      tarvel_declares_forms(${name}_next)
    endif()
    if(NOT P_OUTPUT_NAME)
      set(P_OUTPUT_NAME ${name})
    endif()
    set_target_properties(${name}_next PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME}
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/next)
    if(P_SUFFIX)
      set_target_properties(${name}_next PROPERTIES SUFFIX ${P_SUFFIX})
    endif()
    if(MINGW)
      target_link_options(${name}_next PRIVATE -municode)
    endif()
    set_property(SOURCE ${next_rc} APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/resources)
    set_property(SOURCE ${next_rc} APPEND PROPERTY OBJECT_DEPENDS
                 ${gen}/next/${name}Version.rc ${CMAKE_SOURCE_DIR}/resources/Tarvel.manifest
                 ${TARVEL_PICTURES})
    tarvel_sign(${name}_next)
  endif()
endfunction()
