# Precompiled headers: the standard library, Qt and GoogleTest are parsed once per build
# instead of once per source file. Three shared headers, each compiled by a target of its
# own, are reused by every target of the tree whose compile flags match:
#   pv_pch_core     the standard library and Qt Core      (targets that reach Qt Core or Gui)
#   pv_pch_widgets  the above, Qt Gui and Qt Widgets      (targets that reach Qt Widgets)
#   pv_pch_tests    the above and GoogleTest              (targets that reach both Widgets and GoogleTest)
# A target that reaches no Qt compiles without one. Which targets a library "reaches" is
# read from its link libraries, the way their compile flags come to it: every macro the
# owner defines (QT_WIDGETS_LIB, ...) must be defined for the targets that reuse its
# header. GCC refuses a precompiled header made with other flags (-Winvalid-pch, an
# error under -Werror), so a wrong choice fails the build instead of slowing it down.
#
# Every source still includes what it uses: the build without them (-DPIXVALE_PCH=OFF, as
# the clang build of CI does) proves it. They are off by default when a compiler launcher
# such as ccache is set, which caches no compile that uses one.

if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(pixvale_pch_default OFF)
else()
  set(pixvale_pch_default ON)
endif()
option(PIXVALE_PCH "Precompile the standard library, Qt and GoogleTest headers" ${pixvale_pch_default})

set(PIXVALE_PCH_CORE_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <map> <memory> <optional> <stdexcept> <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QString>
  <QStringList> <QTemporaryDir> <QtEndian>)
set(PIXVALE_PCH_WIDGETS_HEADERS
  ${PIXVALE_PCH_CORE_HEADERS}
  <QColor> <QImage> <QPainter> <QPixmap>
  <QApplication> <QCheckBox> <QComboBox> <QGridLayout> <QGroupBox> <QHBoxLayout> <QLabel>
  <QLineEdit> <QListWidget> <QMenu> <QSpinBox> <QToolButton> <QVBoxLayout> <QWidget>)
set(PIXVALE_PCH_TESTS_HEADERS ${PIXVALE_PCH_WIDGETS_HEADERS} <gtest/gtest.h>)

# pixvale_targets_in(out dir): every target defined in dir and the folders below it.
function(pixvale_targets_in out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    pixvale_targets_in(below ${subdir})
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# pixvale_compile_reach(out target): the targets whose compile flags the target takes,
# itself included: its link libraries and, through them, their public ones. Libraries
# only linked ($<LINK_ONLY:...>, a static library's private ones) give no flags.
function(pixvale_compile_reach out target)
  set(reached ${target})
  set(queue "")
  get_target_property(direct ${target} LINK_LIBRARIES)
  if(direct)
    list(APPEND queue ${direct})
  endif()
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST reached OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND reached ${item})
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(FILTER interface EXCLUDE REGEX "^\\$<")
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# pixvale_precompile_headers(): gives every target of the tree its precompiled header.
function(pixvale_precompile_headers)
  if(NOT PIXVALE_PCH)
    return()
  endif()
  pixvale_targets_in(targets ${PROJECT_SOURCE_DIR})
  # The owners compile nothing of their own but their header.
  set(empty ${PROJECT_BINARY_DIR}/pv_pch_owner.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "")
  add_library(pv_pch_core OBJECT ${empty})
  set_target_properties(pv_pch_core PROPERTIES AUTOMOC OFF)
  target_link_libraries(pv_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(pv_pch_core PRIVATE ${PIXVALE_PCH_CORE_HEADERS})
  add_library(pv_pch_widgets OBJECT ${empty})
  set_target_properties(pv_pch_widgets PROPERTIES AUTOMOC OFF)
  target_link_libraries(pv_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(pv_pch_widgets PRIVATE ${PIXVALE_PCH_WIDGETS_HEADERS})
  if(TARGET GTest::gtest)
    add_library(pv_pch_tests OBJECT ${empty})
    set_target_properties(pv_pch_tests PROPERTIES AUTOMOC OFF)
    target_link_libraries(pv_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(pv_pch_tests PRIVATE ${PIXVALE_PCH_TESTS_HEADERS})
  endif()
  # CMake writes each owner's header when it generates the build, but looks the path up for
  # the targets of other folders before: on the first run the file must already be there.
  foreach(owner IN ITEMS pv_pch_core pv_pch_widgets pv_pch_tests)
    set(header ${PROJECT_BINARY_DIR}/CMakeFiles/${owner}.dir/cmake_pch.hxx)
    if(TARGET ${owner} AND NOT EXISTS ${header})
      file(WRITE ${header} "")
    endif()
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    pixvale_compile_reach(reach ${target})
    if(TARGET pv_pch_tests AND "GTest::gtest" IN_LIST reach AND "Qt6::Widgets" IN_LIST reach)
      set(owner pv_pch_tests)
    elseif("Qt6::Widgets" IN_LIST reach)
      set(owner pv_pch_widgets)
    elseif("Qt6::Core" IN_LIST reach)
      set(owner pv_pch_core)
    else()
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()
