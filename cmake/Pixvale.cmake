# Helpers shared by every folder's CMakeLists.

# pixvale_add_subdirs(): adds each immediate sub-folder that has a CMakeLists.txt,
# so that a new module joins the build without touching its parent.
function(pixvale_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# pixvale_batches(target): with PIXVALE_UNITY, up to PIXVALE_UNITY_BATCH sources
# of the target are compiled as one translation unit: a source spends most of
# its compile time reading Qt's (and GoogleTest's) headers, which a batch reads
# once. File-local names of the sources of one target must therefore differ, and
# a source must leave no "using namespace" or macro behind for the next one:
# tools/unity-clashes.sh lists what does not. Shared helpers belong in a header.
function(pixvale_batches target)
  if(PIXVALE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PIXVALE_UNITY_BATCH})
    # GCC reports a class with external linkage built on a type of an anonymous
    # namespace when that type comes from an included file, the case of a header
    # seen by several translation units. In a batch every source is such an
    # included file, and every class kept file-local would be reported.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# pixvale_batch_libraries(): compiles in batches (pixvale_batches) every static
# library and module of the program, those defined in the folders under the
# current one but for the test, benchmark and fuzz support. Called once, after
# every folder of the program is added.
function(pixvale_batch_libraries)
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    if(folder MATCHES "^${PROJECT_SOURCE_DIR}/(tests|bench|fuzz)(/|$)")
      continue()
    endif()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        pixvale_batches(${target})
      endif()
    endforeach()
  endwhile()
endfunction()

# pixvale_targets_below(out): the targets defined in the current folder and
# every folder under it.
function(pixvale_targets_below out)
  set(all "")
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# pixvale_moc_where_needed(): turns AUTOMOC off for every target of the test,
# benchmark and fuzz folders (those under the current one) whose sources, and
# the header beside each source, declare no Q_OBJECT, Q_GADGET or Q_NAMESPACE. moc would find
# nothing in them, yet its step and the compilation of its empty output would
# run for each target. A source so read makes the build configure again when it
# changes, so that a class of moc's added to it later turns moc back on.
# Called once, after every folder is added.
function(pixvale_moc_where_needed)
  pixvale_targets_below(targets)
  foreach(target IN LISTS targets)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(NOT source_dir MATCHES "^${PROJECT_SOURCE_DIR}/(tests|bench|fuzz)(/|$)")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(sources ${target} SOURCES)
    if(NOT automoc OR NOT sources)
      continue()
    endif()
    set(read "")
    set(needed OFF)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        set(needed ON)  # known only when the build is generated
        break()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      string(REGEX REPLACE "\\.[^./]*$" ".h" header ${path})
      foreach(file IN ITEMS ${path} ${header})
        if(EXISTS ${file} AND NOT file IN_LIST read)
          list(APPEND read ${file})
          file(STRINGS ${file} classes REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
          if(classes)
            set(needed ON)
            break()
          endif()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${read})
    endif()
  endforeach()
endfunction()

# pixvale_mocs_in_batches(): compiles moc's output for the headers of each
# target built in batches (pixvale_batches) inside the target's last batch, not
# as a translation unit of its own: the compilation of moc's output spends
# nearly all its time reading the headers the batch has read already. Called
# once, after pixvale_moc_where_needed.
function(pixvale_mocs_in_batches)
  pixvale_targets_below(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT automoc OR NOT unity)
      continue()
    endif()
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(mocs ${binary_dir}/${target}_autogen/mocs_compilation.cpp)
    set(batched ${binary_dir}/${target}_mocs.cpp)
    file(CONFIGURE OUTPUT ${batched} CONTENT "#include \"${mocs}\"\n")
    set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE ${batched})
  endforeach()
endfunction()

# pixvale_shared_pch(): with clang and PIXVALE_PCH, every C++ target reads Qt
# Widgets' headers (with the standard library's they include) from one
# precompiled header, built once by pv_pch, instead of parsing them in each
# translation unit: in the clang build of CI, whose benchmarks and harnesses
# are a translation unit each, a source compiles in two thirds of the time
# (a benchmark: 9.5 s alone, 5.9 s so). Test code, built at -O0
# (pixvale_test_code), reads a second one, pv_pch_tests, which adds Qt Test's
# and GoogleTest's headers: a batch of eight tests compiles in 8.7 s instead
# of 15 s. clang takes a header precompiled with a subset of a target's
# macros, and every target has the flags that matter to it (the sanitizers,
# -fPIC, the language level). GCC reads its own precompiled headers hardly
# faster than Qt's headers (a batch of tests: 22.4 s instead of 24.5 s, from a
# header of 336 MB). A source that forgets an include is caught by
# tools/tidy.sh, which reads each changed source alone without them.
# Called once, after every folder is added.
function(pixvale_shared_pch)
  if(NOT PIXVALE_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/pv_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The translation unit of the shared precompiled headers.\n")
  add_library(pv_pch OBJECT ${source})
  target_link_libraries(pv_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(pv_pch PRIVATE <QtWidgets>)
  set_target_properties(pv_pch PROPERTIES AUTOMOC OFF)
  set(shared pv_pch)
  if(PIXVALE_TESTS)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    add_library(pv_pch_tests OBJECT ${source})
    # Qt Test's headers without its macros: each test executable defines its
    # own folders (QT_TESTCASE_BUILDDIR), and clang refuses a header
    # precompiled with another value of a macro.
    target_link_libraries(pv_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
    target_include_directories(pv_pch_tests PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_precompile_headers(pv_pch_tests PRIVATE <QtWidgets> <QTest> <gtest/gtest.h>)
    set_target_properties(pv_pch_tests PROPERTIES AUTOMOC OFF)
    target_compile_options(pv_pch_tests PRIVATE -O0)
    list(APPEND shared pv_pch_tests)
  endif()
  pixvale_targets_below(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    # A module that hides its symbols, and -O0 code that is no test (the
    # harnesses' replay main), read the headers themselves: clang takes no
    # precompiled header made with another visibility or optimisation.
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(target IN_LIST shared OR visibility
       OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # Test code is the -O0 code that links GoogleTest.
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT "-O0" IN_LIST options)
      target_precompile_headers(${target} REUSE_FROM pv_pch)
    elseif(PIXVALE_TESTS AND "GTest::gtest" IN_LIST links)
      target_precompile_headers(${target} REUSE_FROM pv_pch_tests)
    endif()
  endforeach()
endfunction()

# pixvale_test_code(target): how the code of a test executable is compiled.
# Its sources build at -O0 while the code under test keeps the build's own
# optimisation; the sanitizers and line tables stay. Its sources build in
# batches (pixvale_batches).
function(pixvale_test_code target)
  target_compile_options(${target} PRIVATE -O0)
  pixvale_batches(${target})
endfunction()

# pixvale_add_test(NAME name SOURCES ... LIBS ... [BY_FIXTURE [ISOLATED suite ...]]):
# one GoogleTest executable run by CTest. Every suite links the shared test main
# (offscreen Qt application, pinned locale). Each test runs in a process of its
# own, except with BY_FIXTURE: then one process runs all the tests of a fixture
# (CTest test "<executable>.<fixture>.*": fixtures of two executables may share
# a name), which saves a start-up of Qt and the sanitizers per
# test; the ISOLATED fixtures keep a process per test.
function(pixvale_add_test)
  cmake_parse_arguments(T "BY_FIXTURE" "NAME" "SOURCES;LIBS;ISOLATED" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE pv_testmain pv_testsupport ${T_LIBS} GTest::gtest)
  pixvale_test_code(${T_NAME})
  # A position-dependent executable: the sanitizers' data (a source location
  # per check, a record per global) holds a million pointers that a PIE has
  # the loader relocate at every start, a third of the start of a test process.
  target_link_options(${T_NAME} PRIVATE -no-pie)
  set(environment ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(NOT T_BY_FIXTURE)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${environment})
    return()
  endif()
  pixvale_fixtures_of(fixtures ${T_SOURCES})
  foreach(fixture IN LISTS fixtures)
    if(fixture IN_LIST T_ISOLATED)
      continue()
    endif()
    # Parameterized tests are named <instance>/<fixture>.<test>/<case>.
    add_test(NAME ${T_NAME}.${fixture}.* COMMAND ${T_NAME} --gtest_filter=${fixture}.*:*/${fixture}.*)
    set_tests_properties(${T_NAME}.${fixture}.* PROPERTIES ${environment})
  endforeach()
  if(T_ISOLATED)
    list(JOIN T_ISOLATED ".*:" filter)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "${filter}.*"
                         PROPERTIES ${environment})
  endif()
endfunction()

# pixvale_fixtures_of(out source ...): the fixture (suite) names of the tests
# the sources define, each once, in order.
function(pixvale_fixtures_of out)
  set(fixtures "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]+,")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" fixture "${line}")
      list(APPEND fixtures ${fixture})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES fixtures)
  set(${out} ${fixtures} PARENT_SCOPE)
endfunction()

# pixvale_add_fuzzer(NAME name SOURCE harness.cpp LIBS ... CORPUS dir):
# with PIXVALE_FUZZ (clang) a libFuzzer binary, its corpus folder kept in the
# target property PIXVALE_CORPUS (fuzz/CMakeLists.txt lists the harnesses);
# always a replay test that runs
# every file of the corpus through the same entry point with the normal compiler,
# built as test code (pixvale_test_code) around the one replay main of
# fuzz/CMakeLists.txt.
function(pixvale_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SOURCE;CORPUS" "LIBS" ${ARGN})
  if(PIXVALE_FUZZ)
    add_executable(fuzz_${F_NAME} ${F_SOURCE})
    target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS})
    set_target_properties(fuzz_${F_NAME} PROPERTIES PIXVALE_CORPUS ${F_CORPUS})
  elseif(PIXVALE_TESTS)
    add_executable(replay_${F_NAME} ${F_SOURCE})
    target_link_libraries(replay_${F_NAME} PRIVATE pv_replay_main ${F_LIBS})
    pixvale_test_code(replay_${F_NAME})
    add_test(NAME replay_${F_NAME} COMMAND replay_${F_NAME} ${F_CORPUS})
    set_tests_properties(replay_${F_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# pixvale_add_module(name SOURCES ... LIBS ...): a module of the program, a
# shared library "<name>.so" loaded on first use (platform/core/ProgramModule.h),
# built beside the program. It links shared libraries only: a static library of
# ours would be a second copy of the program's own.
set(PIXVALE_MODULE_FOLDER ${PROJECT_BINARY_DIR}/app)
function(pixvale_add_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${M_NAME} MODULE ${M_SOURCES})
  target_include_directories(${M_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${M_NAME} PRIVATE ${M_LIBS})
  set_target_properties(${M_NAME} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PIXVALE_MODULE_FOLDER})
endfunction()
