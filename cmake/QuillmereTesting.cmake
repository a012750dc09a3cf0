# quillmere_add_tests(NAME <target> SOURCES <files...> [LIBRARIES <libs...>] [LABELS <labels...>]
#                     [MAIN <library>] [ENVIRONMENT <VAR=value...>] [FULL_UNWIND <gtest filter>]
#                     [FILTER <gtest filter>])
# Builds one GoogleTest binary and registers each of its tests with CTest.
# MAIN replaces GoogleTest's own main, for tests that need an application
# object (see tests/support/qt). FULL_UNWIND names the tests whose leak
# suppressions must match through frames of libraries built without frame
# pointers (see tests/support/lsan.supp): in the sanitizer build only they
# run with the full unwinder, which slows every allocation enough to push
# tests with real time limits past them. FILTER registers only the tests it
# selects (the others are registered apart, with an environment of their own).
function(quillmere_add_tests)
  cmake_parse_arguments(ARG "" "NAME;MAIN;FULL_UNWIND;FILTER" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  quillmere_line_tables_only(${ARG_NAME})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE quillmere_test_support ${ARG_LIBRARIES} GTest::gtest GTest::gmock ${ARG_MAIN})
  set(environment "QUILLMERE_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_ENVIRONMENT})
  if(QUILLMERE_SANITIZE)
    # Leaks that belong to the libraries we call, each named in the file.
    list(APPEND environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  endif()
  if(QUILLMERE_SANITIZE AND ARG_FULL_UNWIND)
    _quillmere_discover_tests(${ARG_NAME} "-${ARG_FULL_UNWIND}" "${ARG_LABELS}" ${environment})
    _quillmere_discover_tests(${ARG_NAME} "${ARG_FULL_UNWIND}" "${ARG_LABELS}" ${environment}
                              "ASAN_OPTIONS=fast_unwind_on_malloc=0")
  else()
    _quillmere_discover_tests(${ARG_NAME} "${ARG_FILTER}" "${ARG_LABELS}" ${environment})
  endif()
endfunction()

# Registers the tests of <target> that match <filter> (all for "") with the
# environment given after the labels.
function(_quillmere_discover_tests target filter labels)
  set(environment ${ARGN})
  # The variables travel inside the PROPERTIES list, which GoogleTest's
  # discovery unpacks three times on its way to set_tests_properties; a ";"
  # escaped any less would end ENVIRONMENT's value there and turn the next
  # variable into a property name (so only the first variable was ever set).
  string(REPLACE ";" "\\\\\\\\\\\\\\;" environment "${environment}")
  set(selection)
  if(filter)
    # Each registration of the same binary keeps a list of its own.
    string(MAKE_C_IDENTIFIER "${target}${filter}_TESTS" list)
    set(selection TEST_FILTER "${filter}" TEST_LIST ${list})
  endif()
  gtest_discover_tests(${target} ${selection}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600 LABELS "${labels}"
               ENVIRONMENT "${environment}")
endfunction()

# quillmere_add_fuzz_target(<source> <libraries...>): one libFuzzer program
# named after <source>, built into fuzz/ of the build folder, where
# scripts/fuzz.sh runs it. The libraries must carry the coverage hooks
# (-fsanitize=fuzzer-no-link) for the fuzzer to steer by them.
function(quillmere_add_fuzz_target source)
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# quillmere_add_fuzz_runs(<folder>): a test per fuzz target (*_fuzz.cpp) that
# runs the program of that name in <folder> for a few seconds under its
# sanitizers, from the seed corpus kept beside its source (<Name>_corpus/).
# New inputs go to a scratch folder in the build tree, never into the
# sources. Nothing when <folder> is empty.
function(quillmere_add_fuzz_runs folder)
  if(NOT folder)
    return()
  endif()
  set(seconds 10)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/MailCore/*_fuzz.cpp
       ${PROJECT_SOURCE_DIR}/Quillmere/*_fuzz.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(dir ${source} DIRECTORY)
    string(REGEX REPLACE "_fuzz$" "_corpus" seeds ${name})
    set(scratch ${CMAKE_BINARY_DIR}/fuzz-runs/${name})
    add_test(NAME Fuzz.${name}
             COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && exec \"$0\" -max_total_time=${seconds} \
-rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=\"$1/\" \"$1\" \"$2\""
                     ${folder}/${name} ${scratch} ${dir}/${seeds})
    set_tests_properties(Fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300
                         ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endforeach()
endfunction()
