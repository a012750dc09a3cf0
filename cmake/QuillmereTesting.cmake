# quillmere_add_tests(NAME <target> SOURCES <files...> [LIBRARIES <libs...>] [LABELS <labels...>]
#                     [MAIN <library>] [ENVIRONMENT <VAR=value...>])
# Builds one GoogleTest binary and registers each of its tests with CTest.
# MAIN replaces GoogleTest's own main, for tests that need an application
# object (see tests/support/qt).
function(quillmere_add_tests)
  cmake_parse_arguments(ARG "" "NAME;MAIN" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE quillmere_test_support ${ARG_LIBRARIES} GTest::gtest GTest::gmock ${ARG_MAIN})
  if(QUILLMERE_SANITIZE)
    # Leaks that belong to the libraries we call, each named in the file;
    # the full unwinder lets those names match through GLib's frames.
    list(APPEND ARG_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp"
         "ASAN_OPTIONS=fast_unwind_on_malloc=0")
  endif()
  # The variables travel inside the PROPERTIES list, which GoogleTest's
  # discovery unpacks three times on its way to set_tests_properties; a ";"
  # escaped any less would end ENVIRONMENT's value there and turn the next
  # variable into a property name (so only the first variable was ever set).
  set(environment "QUILLMERE_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_ENVIRONMENT})
  string(REPLACE ";" "\\\\\\\\\\\\\\;" environment "${environment}")
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600 LABELS "${ARG_LABELS}"
               ENVIRONMENT "${environment}")
endfunction()
