# Libraries whose only content is a version resource, built next to about_tests:
# each shows the reader one kind of incomplete or unusual resource.
foreach(fixture Partial Translated NoTranslation OtherTable WrongTranslation NoStrings)
  set(target version_fixture_${fixture})
  add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/fixtures/Empty.c
                               ${CMAKE_CURRENT_LIST_DIR}/fixtures/${fixture}.rc)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME Version${fixture})
  add_dependencies(about_tests ${target})
endforeach()

# The real programs, read from the staged installation folder.
add_dependencies(about_tests Tarvel Updater)
target_include_directories(about_tests PRIVATE ${CMAKE_SOURCE_DIR}/resources)
target_compile_definitions(about_tests PRIVATE
  EXPECTED_TARVEL_VERSION="${TARVEL_VERSION}" EXPECTED_UPDATER_VERSION="${UPDATER_VERSION}")
