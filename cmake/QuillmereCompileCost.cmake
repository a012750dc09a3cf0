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
# never moves another one. What a file defines for itself (in an anonymous
# namespace, or static) must therefore not share its name with what another
# file of the same target defines or uses: a type, function, constant or
# alias. Such a file fails to compile with "redefinition of ..." or
# "... is ambiguous" in its author's build (only a function of the same name
# with other parameters would pass, as an overload: don't). Rename it, or keep
# the file apart, beside its target, with
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# -DQUILLMERE_UNITY=OFF compiles every file alone, which also shows a file that
# leans on an include of another file of its batch. A batch names its files by
# their absolute paths, so ccache reuses it within one checkout only.

option(QUILLMERE_UNITY "Compile each target's source files in unity batches" ON)

# Every test and benchmark program links most of the tree with its debug
# information: lld does that in a fraction of the default linker's time.
find_program(QUILLMERE_LLD ld.lld)
if(QUILLMERE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# quillmere_unity_batches(<target>): the target's own .cpp files in batches of
# about six to twelve files.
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
  foreach(source IN LISTS own)
    get_filename_component(name ${source} NAME)
    string(MD5 hash ${name})
    string(SUBSTRING ${hash} 0 6 hash)
    math(EXPR batch "0x${hash} % ${batches}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP batch${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# quillmere_unity_batches_everywhere(<folder>): every target defined in the
# folder and below it, so a new target is batched without being named here.
function(quillmere_unity_batches_everywhere folder)
  if(NOT QUILLMERE_UNITY)
    return()
  endif()
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    quillmere_unity_batches(${target})
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    quillmere_unity_batches_everywhere(${sub})
  endforeach()
endfunction()

