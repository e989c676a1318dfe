# The browser's build, made by tools/build-web with Debian's emscripten through emcmake, which
# hands CMake emscripten's own toolchain file: the compilers, the sysroot with its SDL 1.2
# emulation, and the .js outputs. The same sources as the desktop's, but the classic renderer
# (WebGL has no fixed functions, and there is no freeglut), with src/platform/web/ for the
# desktop's side of the platform line.

# The game's arithmetic is exact to the bit: no fused multiply-add, no fast-math. Optimised as
# the page's speed needs, whatever build type is asked.
add_library(cirkulon_options INTERFACE)
target_compile_options(cirkulon_options INTERFACE
  -Wall -Wextra -Wpedantic -ffp-contract=off -O2
  $<$<BOOL:${CIRKULON_WERROR}>:-Werror>)
target_link_options(cirkulon_options INTERFACE -O2)

include(cmake/sources.cmake)
add_library(cirkulon_core STATIC
  ${CIRKULON_SOURCES}
  # the browser's side of the line: emscripten's SDL 1.2, WebGL and file system
  src/platform/web/frames.cpp
  src/platform/web/page_events.cpp
  src/platform/web/platform_audio.cpp
  src/platform/web/program_directory.cpp
  src/platform/posix/platform_env.cpp
  src/platform/posix/platform_files.cpp
  src/platform/web/platform_process.cpp
  src/platform/web/platform_system.cpp
  src/platform/web/platform_window.cpp)
target_include_directories(cirkulon_core PUBLIC src)
# The shader renderer's programs in GLSL ES, as WebGL takes them.
target_compile_definitions(cirkulon_core PUBLIC
  CIRKULON_VERSION="${PROJECT_VERSION}" CIRKULON_GLES)
target_link_libraries(cirkulon_core PUBLIC cirkulon_options)

# What the page and its tests call (src/platform/web/README.md), besides main.
set(CIRKULON_WEB_EXPORTS
  _main
  _cirkulon_web_focus _cirkulon_web_touch _cirkulon_web_pause_button _cirkulon_web_play_file
  _cirkulon_web_resize
  _cirkulon_web_frames _cirkulon_web_audio_peak _cirkulon_screen _cirkulon_balls)
list(JOIN CIRKULON_WEB_EXPORTS "," CIRKULON_WEB_EXPORT_LIST)

# The title pictures travel as PNG, which the browser decodes while the page loads (emscripten's
# preload plugin), a fifth of the BMP's size: the 640x480 one, and the 1280x960 one for screens of
# two device pixels a CSS pixel.
set(CIRKULON_WEB_DATA ${CMAKE_BINARY_DIR}/data)
find_program(CIRKULON_CONVERT convert REQUIRED)
set(CIRKULON_WEB_PICTURES "")
foreach(picture IN ITEMS menu menu-2x)
  add_custom_command(OUTPUT ${CIRKULON_WEB_DATA}/${picture}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CIRKULON_WEB_DATA}
    COMMAND ${CIRKULON_CONVERT} ${PROJECT_SOURCE_DIR}/data/${picture}.bmp -strip
            PNG24:${CIRKULON_WEB_DATA}/${picture}.png
    DEPENDS ${PROJECT_SOURCE_DIR}/data/${picture}.bmp
    COMMENT "The title picture ${picture} as PNG")
  list(APPEND CIRKULON_WEB_PICTURES ${CIRKULON_WEB_DATA}/${picture}.png)
endforeach()
add_custom_target(cirkulon_web_pictures DEPENDS ${CIRKULON_WEB_PICTURES})

add_executable(cirkulon src/programs/main.cpp)
add_dependencies(cirkulon cirkulon_web_pictures)
target_link_libraries(cirkulon PRIVATE cirkulon_core)
target_link_options(cirkulon PRIVATE
  "SHELL:--preload-file ${CIRKULON_WEB_DATA}@/" --use-preload-plugins
  "SHELL:-s EXPORTED_FUNCTIONS=${CIRKULON_WEB_EXPORT_LIST}"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString"
  # Thousands of balls take more than the first heap.
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  # The page reads the exit's status, and the score line is written out before it.
  "SHELL:-s EXIT_RUNTIME=1"
  # The high scores survive a reload in the browser's storage.
  -lidbfs.js)
set_target_properties(cirkulon PROPERTIES SUFFIX ".js")

# The page beside the game, copied at every build: a change to the page alone relinks nothing.
add_custom_target(cirkulon_web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/src/platform/web/page
          ${CMAKE_BINARY_DIR}
  COMMENT "The page beside the game")

# The replay tool for node, with node's own file system: the browser's build of the logic
# replays the desktop's recordings, and the desktop's tool the page's.
add_executable(cirkulon-replay tools/replay/replay.cpp)
target_link_libraries(cirkulon-replay PRIVATE cirkulon_core)
target_link_options(cirkulon-replay PRIVATE
  "SHELL:-s SINGLE_FILE=1" "SHELL:-s NODERAWFS=1" "SHELL:-s ENVIRONMENT=node"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s EXIT_RUNTIME=1")
set_target_properties(cirkulon-replay PROPERTIES SUFFIX ".js")
