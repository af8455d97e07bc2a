# What keeps a clean build fast: sources compiled in unity batches, the standard library's,
# Qt's and GoogleTest's headers precompiled once for all targets of a kind, and a fast linker.
# None of it changes what is built; each can be turned off for a build that wants plain
# compiles (-DQOR_UNITY_BUILD=OFF -DQOR_PRECOMPILED_HEADERS=OFF).

option(QOR_UNITY_BUILD "Compile each target's sources in batches of a few files" ON)
set(QOR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources compiled in one unity batch (0: each target's sources in one)")
option(QOR_PRECOMPILED_HEADERS "Precompile the third-party headers the targets share" ON)
set(QOR_LINKER "" CACHE STRING "Linker passed to -fuse-ld (mold, lld, bfd); empty picks mold, then lld, where installed")

if(QOR_UNITY_BUILD)
  # Applies to every target defined from here on. Files compiled in one batch share their
  # file-local names (anonymous namespaces, statics, file-scope using-directives and macros):
  # those names must be unique within a target. A build with -DQOR_UNITY_BATCH_SIZE=0, one batch
  # a target, shows every clash.
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QOR_UNITY_BATCH_SIZE})
endif()

if(NOT QOR_LINKER)
  find_program(QOR_MOLD mold)
  find_program(QOR_LLD ld.lld)
  if(QOR_MOLD)
    set(QOR_LINKER mold)
  elseif(QOR_LLD)
    set(QOR_LINKER lld)
  endif()
endif()
if(QOR_LINKER)
  add_link_options(-fuse-ld=${QOR_LINKER})
endif()

# Precompiled headers: a header is valid only for compiles with the same code-generation
# flags (-fPIC for libraries, -fPIE for executables) and no conflicting macros, so targets
# fall into kinds, each reusing the header of one small host target of its kind. Which kind
# a target is (library or executable, with Qt or not, a test or not) is read off its links
# once every target exists (qor_precompile_all_headers, at the end of the top-level list).
set(_qor_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)

function(_qor_pch_host name kind)
  if(kind MATCHES "^exe")
    add_executable(${name} ${_qor_pch_dir}/HostMain.cpp)
  else()
    add_library(${name} STATIC ${_qor_pch_dir}/HostMain.cpp)
  endif()
  set(_headers ${_qor_pch_dir}/Standard.h)
  if(kind MATCHES "_qtcore")
    list(APPEND _headers ${_qor_pch_dir}/QtCore.h)
    target_link_libraries(${name} PRIVATE Qt6::Core)
  endif()
  if(kind MATCHES "_qtwidgets")
    list(APPEND _headers ${_qor_pch_dir}/QtCore.h ${_qor_pch_dir}/QtWidgets.h)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  if(kind MATCHES "_nokeywords")
    # The GUI code names the model's parameters "signals": Qt's lower-case keywords stay off.
    target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS)
  endif()
  if(kind MATCHES "_gtest")
    list(APPEND _headers ${_qor_pch_dir}/GoogleTest.h)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  endif()
  target_precompile_headers(${name} PRIVATE ${_headers})
  # The warning flags change predefined macros (-Wpedantic those of GNU extensions).
  target_link_libraries(${name} PRIVATE qor_warnings)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# Whether a target compiles against Qt or GoogleTest: links them itself, or links a library
# that passes them on to its users (link-only dependencies of static libraries do not count).
function(_qor_compiles_against target pattern result)
  get_target_property(_todo ${target} LINK_LIBRARIES)
  set(_seen "")
  set(_found FALSE)
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR _t MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(_t MATCHES "${pattern}")
      set(_found TRUE)
      break()
    endif()
    if(NOT TARGET ${_t})
      continue()
    endif()
    get_target_property(_imported ${_t} IMPORTED)
    get_target_property(_iface ${_t} INTERFACE_LINK_LIBRARIES)
    if(NOT _imported AND _iface)
      list(APPEND _todo ${_iface})
    endif()
  endwhile()
  set(${result} ${_found} PARENT_SCOPE)
endfunction()

function(_qor_targets_of_dir dir result)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _qor_targets_of_dir(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${result} ${_targets} PARENT_SCOPE)
endfunction()

# Once every target exists: every C++ library and executable of the project gets the
# precompiled header of its kind.
function(qor_apply_build_speed)
  if(NOT QOR_PRECOMPILED_HEADERS OR QOR_BUILD_FUZZERS)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  if(QOR_BUILD_TESTS)
    find_package(Qt6 REQUIRED COMPONENTS Test)
  endif()
  _qor_targets_of_dir(${PROJECT_SOURCE_DIR} _targets)
  get_directory_property(_project_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  set(_hosts "")
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # A target with flags of its own (visibility, code generation, not the project's warnings)
    # keeps plain compiles.
    get_target_property(_visibility ${_t} CXX_VISIBILITY_PRESET)
    get_target_property(_options ${_t} COMPILE_OPTIONS)
    _qor_compiles_against(${_t} "^qor_warnings$" _warned)
    if(_visibility OR NOT _warned OR NOT "${_options}" STREQUAL "${_project_options}")
      continue()
    endif()
    if(_type STREQUAL "EXECUTABLE")
      set(_kind exe)
    else()
      set(_kind lib)
    endif()
    # A header precompiled with a macro the target lacks (QT_GUI_LIB, QT_NO_KEYWORDS) is
    # refused, so the kind follows which Qt modules and which macros the target compiles with.
    _qor_compiles_against(${_t} "^Qt6::Widgets$" _qt_widgets)
    _qor_compiles_against(${_t} "^Qt6::" _qt_core)
    if(_qt_widgets)
      string(APPEND _kind _qtwidgets)
    elseif(_qt_core)
      string(APPEND _kind _qtcore)
    endif()
    # QT_NO_KEYWORDS: defined by the form framework for itself and everything that links it.
    _qor_compiles_against(${_t} "^qor_framework$" _no_keywords)
    if(_no_keywords OR _t STREQUAL "qor_framework")
      string(APPEND _kind _nokeywords)
    endif()
    if(TARGET GTest::gtest)
      _qor_compiles_against(${_t} "^GTest::" _gtest)
      if(_gtest)
        string(APPEND _kind _gtest)
      endif()
    endif()
    # Qt's test header is left out: Qt Test defines the test's own folders as macros, which
    # differ from target to target and would make the header unusable.
    set(_host qor_pch_${_kind})
    if(NOT _host IN_LIST _hosts)
      _qor_pch_host(${_host} ${_kind})
      list(APPEND _hosts ${_host})
    endif()
    target_precompile_headers(${_t} REUSE_FROM ${_host})
  endforeach()
endfunction()
