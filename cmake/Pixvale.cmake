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

# pixvale_add_test(NAME name SOURCES ... LIBS ...): one GoogleTest executable run
# by CTest. Every suite links the shared test main (offscreen Qt application,
# pinned locale).
function(pixvale_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE pv_testmain pv_testsupport ${T_LIBS} GTest::gtest)
  target_compile_definitions(${T_NAME} PRIVATE PIXVALE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# pixvale_add_fuzzer(NAME name SOURCE harness.cpp LIBS ... CORPUS dir):
# with PIXVALE_FUZZ (clang) a libFuzzer binary; always a replay test that runs
# every file of the corpus through the same entry point with the normal compiler.
function(pixvale_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SOURCE;CORPUS" "LIBS" ${ARGN})
  if(PIXVALE_FUZZ)
    add_executable(fuzz_${F_NAME} ${F_SOURCE})
    target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS})
  elseif(PIXVALE_TESTS)
    add_executable(replay_${F_NAME} ${F_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(replay_${F_NAME} PRIVATE ${F_LIBS})
    add_test(NAME replay_${F_NAME} COMMAND replay_${F_NAME} ${F_CORPUS})
    set_tests_properties(replay_${F_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
