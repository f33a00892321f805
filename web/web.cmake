# The web build, included by the top-level CMakeLists.txt under emcmake (Debian's emscripten). It builds
# the engine with the browser backends (files ending in _web.cpp) and the whole game unchanged, links
# them into dindolo.js + dindolo.wasm, and lays out the page in the build tree:
#   index.html, dindolo.js, dindolo.wasm, dindolo.data (the run-time data tree, preloaded), sw.js,
#   page.js, audio-worklet.js, manifest.webmanifest, packs/ (the voice packs, fetched on demand)
# Nothing is downloaded: no Emscripten port is used (SDL, zlib, libpng, libvorbis, libcurl stay out).

set(DINDOLO_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
# The native build whose generated data tree and voice packs the page ships.
set(DINDOLO_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "Native build tree with data/ and packs/")
set(DINDOLO_DATA_DIR "/data")
set(DINDOLO_PACKS_DIR "/packs")

# Debian's header-only libraries, without the rest of /usr/include (glibc's headers must stay out).
set(WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${WEB_INCLUDE})
foreach(lib nlohmann stb)
  if(NOT EXISTS ${WEB_INCLUDE}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${WEB_INCLUDE}/${lib} SYMBOLIC)
  endif()
endforeach()

set(WEB_COMPILE_OPTIONS -fexceptions)
function(dindolo_target_defaults target)
  target_compile_options(${target} PRIVATE ${DINDOLO_WARNINGS})
  target_compile_options(${target} PUBLIC ${WEB_COMPILE_OPTIONS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(${target} SYSTEM PUBLIC ${WEB_INCLUDE} ${WEB_INCLUDE}/stb)
  target_compile_definitions(${target} PUBLIC
    DINDOLO_WEB=1
    DINDOLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DINDOLO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    DINDOLO_DATA_DIR="${DINDOLO_DATA_DIR}"
    DINDOLO_PACKS_DIR="${DINDOLO_PACKS_DIR}")
endfunction()

# The engine without the desktop's backends: SDL, libcurl, Pango, libzip, libspng, libvorbis and
# libsamplerate each have a stand-in that builds everywhere or a _web.cpp beside them.
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.c)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "_(sdl|curl|pango|libzip|spng|vorbisfile|libsamplerate|desktop)\\.cpp$")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/vorbis_encode\\.cpp$")
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/audio/stb_vorbis.c ${CMAKE_SOURCE_DIR}/engine/gfx/stb_image.c
                            PROPERTIES COMPILE_OPTIONS "-w")
add_library(dindolo_engine STATIC ${ENGINE_SOURCES})
dindolo_target_defaults(dindolo_engine)

set(DINDOLO_GAME_ROOMS core audio phone calls dances languages skins drawing games rate)
set(GAME_GLOBS "")
foreach(room ${DINDOLO_GAME_ROOMS})
  list(APPEND GAME_GLOBS ${CMAKE_SOURCE_DIR}/${room}/*.cpp)
endforeach()
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${GAME_GLOBS})
add_library(dindolo_game STATIC ${GAME_SOURCES} ${CMAKE_SOURCE_DIR}/app/game.cpp)
dindolo_target_defaults(dindolo_game)
target_link_libraries(dindolo_game PUBLIC dindolo_engine)

set(WEB_SRC ${CMAKE_SOURCE_DIR}/web)
set(WEB_JS_LIBRARY ${WEB_SRC}/dindolo_lib.js)
add_executable(dindolo ${CMAKE_SOURCE_DIR}/app/main.cpp)
dindolo_target_defaults(dindolo)
# Entity kinds register themselves from static initialisers, so every object of the game is linked.
target_link_libraries(dindolo PRIVATE -Wl,--whole-archive dindolo_game -Wl,--no-whole-archive dindolo_engine)
# The data tree is preloaded into /data as one package the service worker keeps for offline starts.
set(WEB_DATA_PACKAGE ${CMAKE_BINARY_DIR}/dindolo.data)
target_link_options(dindolo PRIVATE
  -fexceptions
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sFETCH=1
  -sEXIT_RUNTIME=0
  -sINVOKE_RUN=0
  -sMODULARIZE=0
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_dindolo_audio_render']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS','HEAPF32','HEAPU8','addRunDependency','removeRunDependency']"
  --js-library ${WEB_JS_LIBRARY}
  "SHELL:--preload-file ${DINDOLO_NATIVE_BUILD}/data@/data")
# The data package is made at link time: a changed file of the data tree links the page again.
file(GLOB_RECURSE WEB_DATA_FILES CONFIGURE_DEPENDS ${DINDOLO_NATIVE_BUILD}/data/*)
set_target_properties(dindolo PROPERTIES LINK_DEPENDS "${WEB_JS_LIBRARY};${WEB_DATA_FILES}")

# The page around the program.
foreach(page_file index.html page.js audio-worklet.js sw.js manifest.webmanifest)
  configure_file(${WEB_SRC}/${page_file} ${CMAKE_BINARY_DIR}/${page_file} COPYONLY)
endforeach()
# The voice packs, served beside the page for the language screen to fetch.
add_custom_target(web_packs ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DINDOLO_NATIVE_BUILD}/packs ${CMAKE_BINARY_DIR}/packs
  COMMENT "Copying the voice packs beside the page")
add_custom_target(web_icon ALL
  COMMAND ${CMAKE_COMMAND} -E copy ${DINDOLO_NATIVE_BUILD}/data/sprites/spr_app_icon.png ${CMAKE_BINARY_DIR}/icon.png
  COMMENT "Copying the app icon for the page's manifest")
