# quillmere_add_tests(NAME <target> SOURCES <files...> [LIBRARIES <libs...>] [LABELS <labels...>])
# Builds one GoogleTest binary and registers each of its tests with CTest.
function(quillmere_add_tests)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE quillmere_test_support ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600 LABELS "${ARG_LABELS}"
               ENVIRONMENT "QUILLMERE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
