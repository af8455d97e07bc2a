# Lists what the chart library (src/qor/CMakeLists.txt) needs of the program, from its dynamic
# symbols (nm -D):
# - IMPORTS, a response file of -Wl,--undefined=SYMBOL lines: the symbols the library leaves
#   undefined that none of the libraries it loads with it defines (ldd), i.e. the program's, which
#   the program then links in from its libraries even where nothing of its own calls them;
# - EXPORTS, a dynamic list: those, and the static variables of inline functions (a singleton, a
#   registered meta type's id), of which the library carries copies: both must use the program's
#   one, and the library binds to what the program exports.
# cmake -DNM=nm -DLIBRARY=libqor_charts.so -DIMPORTS=file -DEXPORTS=file -P ChartLibraryImports.cmake
function(read_symbols file options result)
  execute_process(COMMAND ${NM} -D ${options} --format=posix ${file} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${file}")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(${result} "${symbols}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ldd ${LIBRARY} OUTPUT_VARIABLE loaded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd could not list the libraries of ${LIBRARY}")
endif()
string(REGEX MATCHALL "=> [^ ]+" loaded "${loaded}")
foreach(entry IN LISTS loaded)
  string(SUBSTRING "${entry}" 3 -1 path)
  read_symbols(${path} --defined-only lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ @]+)")
      set("system_${CMAKE_MATCH_1}" 1)
    endif()
  endforeach()
endforeach()

read_symbols(${LIBRARY} --undefined-only lines)
set(imports "")
set(exports "")
foreach(line IN LISTS lines)
  # (A weak reference, "w", needs nothing: it may stay undefined.)
  if(line MATCHES "^([^ @]+)[^ ]* U")
    set(name "${CMAKE_MATCH_1}")
    if(NOT DEFINED "system_${name}")
      string(APPEND imports "-Wl,--undefined=${name}\n")
      string(APPEND exports "  ${name};\n")
    endif()
  endif()
endforeach()
file(WRITE ${IMPORTS}.new "${imports}")
file(WRITE ${EXPORTS}.new "{\n${exports}  _ZZ*;\n  _ZGVZ*;\n};\n")
# Rewritten only when changed, so that the program is linked again only then.
file(COPY_FILE ${IMPORTS}.new ${IMPORTS} ONLY_IF_DIFFERENT)
file(COPY_FILE ${EXPORTS}.new ${EXPORTS} ONLY_IF_DIFFERENT)
file(REMOVE ${IMPORTS}.new ${EXPORTS}.new)
