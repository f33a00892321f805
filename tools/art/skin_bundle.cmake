# Packs the winter skin's pictures as the downloadable bundle: every sprites/hw_<name>.png of the data
# tree becomes hw_<name>_0.png in skin_hw.zip (the strip name the game unpacks and loads on Android).
# cmake -DDATA=<data dir> -DOUT=<zip> -DSTAGE=<scratch dir> -P skin_bundle.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(GLOB pictures ${DATA}/sprites/hw_*.png)
if(NOT pictures)
  message(FATAL_ERROR "skin bundle: no sprites/hw_*.png in ${DATA}")
endif()
set(names "")
foreach(p ${pictures})
  get_filename_component(stem ${p} NAME_WE)
  configure_file(${p} ${STAGE}/${stem}_0.png COPYONLY)
  list(APPEND names ${stem}_0.png)
endforeach()
list(SORT names)
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
# A fixed time stamp keeps the bundle byte-identical from build to build.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}.tmp --format=zip "--mtime=2026-01-01 00:00:00 UTC" ${names}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "skin bundle: could not write ${OUT}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
