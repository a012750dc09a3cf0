# What a build costs: unity batches and the linker.
#
# Most of a compile here is spent on what every file of a target shares: the
# Qt, GoogleTest, nlohmann-json and standard headers, and the templates and
# inline functions they bring, which each file parses, instantiates, optimizes
# and describes in debug information again. A unity batch compiles several of
# a target's files as one, so that work is done once per batch (eight of the
# models' files: 110 s of CPU alone, 26 s as one batch).
#
# Precompiled headers do not pay with GCC here: with debug information a PCH
# of the standard library, json and GoogleTest is 170 MB, one of Qt and the
# application model 300 MB, and loading it costs a file 2 to 5 s, about what
# parsing those headers once per unity batch costs.
#
# The rule for unity batches: a .cpp file in the source tree is compiled
# together with the others of its target whose names fall into the same batch.
# The batch comes from a hash of the file's name alone, and the number of
# batches only changes when a target's file count doubles, so adding a file
# never moves another one into a new batch.
#
# What a file defines for itself (in an anonymous namespace, static, a const
# variable, a macro, a class of its own) would be seen by the files after it
# in its batch: the same name twice fails to compile, and a function of the
# same name with other parameters would silently become an overload.
# cmake/unity-clashes.py reads every batched file's definitions, the names it
# uses and what the project headers it includes declare; a file that clashes
# with one already in its batch goes to the next batch of its target where it
# clashes with none, and compiles alone when there is none (cmake
# --log-level=VERBOSE names each such file and why). Before a target
# compiles, the same check runs again on the files as they are now: a file
# edited into a clash since cmake ran fails the build with both files and the
# name, and the next build lays the batches out again.
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# still keeps a file apart by hand. -DQUILLMERE_UNITY=OFF compiles every file
# alone, which also shows a file that leans on an include of another file of
# its batch. A batch names its files by their absolute paths, so ccache
# reuses it within one checkout only.

option(QUILLMERE_UNITY "Compile each target's source files in unity batches" ON)

# Every test and benchmark program links most of the tree with its debug
# information: lld does that in a fraction of the default linker's time.
find_program(QUILLMERE_LLD ld.lld)
if(QUILLMERE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The test command describes only lines and functions everywhere: what it
# reads are assertions, backtraces and sanitizer reports, and full
# information for the libraries is a fifth of their compile. Builds made to
# step through keep it (the option is off unless asked for).
option(QUILLMERE_LINE_TABLES_ONLY "Debug information of lines and functions only, for every target" OFF)
if(QUILLMERE_LINE_TABLES_ONLY AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  add_compile_options(-g1)
endif()

# quillmere_line_tables_only(<target>): the target's own files describe only
# lines and functions in their debug information. Tests and benchmarks are
# read through their assertions, backtraces and profiles, which need no more;
# full information for them made a third of their compile and four times the
# object size (the code under test keeps it, for stepping through). Debug
# builds keep everything.
function(quillmere_line_tables_only target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()

# quillmere_unity_batches(<target>): the target's own .cpp files in batches of
# about six to twelve files, noted in the manifest that
# quillmere_unity_batches_everywhere lays out.
function(quillmere_unity_batches target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(own)
  set(compiled_qml)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    # The QML compiler puts each file's C++ in a namespace of its own, so
    # those files batch safely, sixteen at a time: each batch parses the QML
    # engine's headers once.
    if(source MATCHES "/\\.rcc/qmlcache/.*_(qml|js|mjs)\\.cpp$")
      list(LENGTH compiled_qml index)
      math(EXPR batch "${index} / 16")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP qml${batch})
      list(APPEND compiled_qml ${source})
      continue()
    endif()
    # Other generated files (moc, resources) stay as their generator wrote
    # them.
    if(NOT source MATCHES "^${PROJECT_SOURCE_DIR}/" OR source MATCHES "^${PROJECT_BINARY_DIR}/")
      continue()
    endif()
    get_source_file_property(apart ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(apart)
      continue()
    endif()
    list(APPEND own ${source})
  endforeach()
  list(LENGTH own count)
  if(count LESS 2)
    if(compiled_qml)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    endif()
    return()
  endif()
  # The largest power of two that leaves about six files a batch.
  set(batches 1)
  math(EXPR files "${batches} * 2 * 6")
  while(files LESS_EQUAL count)
    math(EXPR batches "${batches} * 2")
    math(EXPR files "${batches} * 2 * 6")
  endwhile()
  set(manifest "")
  foreach(source IN LISTS own)
    get_filename_component(name ${source} NAME)
    string(MD5 hash ${name})
    string(SUBSTRING ${hash} 0 6 hash)
    math(EXPR batch "0x${hash} % ${batches}")
    string(APPEND manifest "${target}\t${batch}\t${batches}\t${source}\n")
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY QUILLMERE_UNITY_MANIFEST "${manifest}")
  set_property(GLOBAL APPEND PROPERTY QUILLMERE_UNITY_TARGETS ${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

function(_quillmere_unity_targets folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    quillmere_unity_batches(${target})
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    _quillmere_unity_targets(${sub})
  endforeach()
endfunction()

# quillmere_unity_batches_everywhere(<folder>): every target defined in the
# folder and below it, so a new target is batched without being named here;
# then files whose names clash go to other batches or compile alone, and each target
# checks its batches again before it compiles.
function(quillmere_unity_batches_everywhere folder)
  if(NOT QUILLMERE_UNITY)
    return()
  endif()
  # The system's Python: a version manager's shim on the path takes a second
  # to start, and the check runs once per target.
  find_program(QUILLMERE_PYTHON python3 HINTS /usr/bin REQUIRED)
  add_test(NAME UnityClashes COMMAND ${QUILLMERE_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/unity-clashes_test.py)
  set_tests_properties(UnityClashes PROPERTIES LABELS build)
  _quillmere_unity_targets(${folder})

  set(dir ${PROJECT_BINARY_DIR}/unity)
  set(script ${PROJECT_SOURCE_DIR}/cmake/unity-clashes.py)
  # The build's check appends to this file when an edit made a clash; as a
  # configure dependency it makes the next build lay the batches out again.
  set(stale ${dir}/stale-layout.txt)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${stale} "")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${stale} ${script})
  get_property(manifest GLOBAL PROPERTY QUILLMERE_UNITY_MANIFEST)
  file(WRITE ${dir}/manifest.txt "${manifest}")
  execute_process(COMMAND ${QUILLMERE_PYTHON} ${script} layout ${dir}/manifest.txt ${dir}/layout.txt ${PROJECT_SOURCE_DIR}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake/unity-clashes.py could not lay out the unity batches")
  endif()
  file(STRINGS ${dir}/layout.txt layout_lines)
  set(alone_count 0)
  foreach(line IN LISTS layout_lines)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 target)
    list(GET fields 1 batch)
    list(GET fields 2 source)
    if(batch STREQUAL "alone")
      list(GET fields 3 why)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      message(VERBOSE "Compiled alone: ${source}: ${why}")
      math(EXPR alone_count "${alone_count} + 1")
    else()
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${batch})
      set_property(GLOBAL APPEND_STRING PROPERTY QUILLMERE_UNITY_BATCHES_${target} "${batch}\t${source}\n")
      set_property(GLOBAL APPEND PROPERTY QUILLMERE_UNITY_SOURCES_${target} ${source})
    endif()
  endforeach()
  message(STATUS "Unity batches: ${alone_count} files compile alone, their names would clash in every batch")

  get_property(targets GLOBAL PROPERTY QUILLMERE_UNITY_TARGETS)
  foreach(target IN LISTS targets)
    get_property(batches_text GLOBAL PROPERTY QUILLMERE_UNITY_BATCHES_${target})
    get_property(batched_sources GLOBAL PROPERTY QUILLMERE_UNITY_SOURCES_${target})
    file(CONFIGURE OUTPUT ${dir}/${target}.batches CONTENT "${batches_text}")
    add_custom_command(OUTPUT ${dir}/${target}.checked
                       COMMAND ${QUILLMERE_PYTHON} ${script} check ${dir}/${target}.batches ${dir}/${target}.checked ${stale}
                               ${PROJECT_SOURCE_DIR}
                       DEPENDS ${script} ${dir}/${target}.batches ${batched_sources}
                       DEPFILE ${dir}/${target}.checked.d
                       COMMENT "Checking the unity batches of ${target}"
                       VERBATIM)
    add_custom_target(${target}_unity_check DEPENDS ${dir}/${target}.checked)
    add_dependencies(${target} ${target}_unity_check)
  endforeach()
endfunction()

# The benchmark programs (bench_*) stay out of the default build when
# QUILLMERE_BENCH is off, as the test command asks: they are about a seventh of a
# whole build and no test runs them. Each can still be built by its name.
option(QUILLMERE_BENCH "Build the benchmark programs with everything else" ON)
function(quillmere_benchmarks_on_demand folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "^bench_")
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    quillmere_benchmarks_on_demand(${sub})
  endforeach()
endfunction()
