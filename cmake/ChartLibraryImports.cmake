# Lists what the chart library (src/qor/CMakeLists.txt) needs of the program, from its dynamic
# symbols (nm -D):
# - IMPORTS, a linker response file of --undefined=SYMBOL lines: the program's symbols the library
#   leaves undefined (those of no versioned system library and not of QCustomPlot), which the
#   program then links in from its libraries even where nothing of its own calls them;
# - EXPORTS, a dynamic list: those, and the static variables of the program's inline functions
#   (a singleton, a registered meta type's id), of which the library carries copies: both must use
#   the program's one (the library binds to what the program exports).
# cmake -DNM=nm -DLIBRARY=libqor_charts.so -DPLOT=libqcustomplot.so -DIMPORTS=file -DEXPORTS=file -P ...
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${PLOT} OUTPUT_VARIABLE plot_symbols
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${PLOT}")
endif()
execute_process(COMMAND ${NM} -D --format=posix ${LIBRARY} OUTPUT_VARIABLE library_symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" plot_lines "${plot_symbols}")
foreach(line IN LISTS plot_lines)
  if(line MATCHES "^([^ @]+)")
    set("plot_${CMAKE_MATCH_1}" 1)
  endif()
endforeach()
set(imports "")
set(exports "")
string(REPLACE "\n" ";" library_lines "${library_symbols}")
foreach(line IN LISTS library_lines)
  if(NOT line MATCHES "^([^ @]+)(@[^ ]*)? ([A-Za-z])")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(version "${CMAKE_MATCH_2}")
  set(kind "${CMAKE_MATCH_3}")
  if(kind STREQUAL "U" AND version STREQUAL "" AND NOT DEFINED "plot_${name}")
    string(APPEND imports "--undefined=${name}\n")
    string(APPEND exports "  ${name};\n")
  endif()
endforeach()
file(WRITE ${IMPORTS}.new "${imports}")
file(WRITE ${EXPORTS}.new "{\n${exports}  _ZZ*3jov*;\n  _ZGVZ*3jov*;\n};\n")
# Rewritten only when changed, so that the program is linked again only then.
file(COPY_FILE ${IMPORTS}.new ${IMPORTS} ONLY_IF_DIFFERENT)
file(COPY_FILE ${EXPORTS}.new ${EXPORTS} ONLY_IF_DIFFERENT)
file(REMOVE ${IMPORTS}.new ${EXPORTS}.new)
