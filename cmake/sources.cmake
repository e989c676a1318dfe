# The game's sources, which both platforms build: cirkulon_core on the desktop (CMakeLists.txt)
# and the browser's build (cmake/web.cmake), each with its own folder of the platform line.

# Everything above the platform's own folder, but the classic renderer's spheres.
set(CIRKULON_SOURCES
  # the platform line: the seam, the scripted platform, the window's geometry
  src/platform/platform.cpp
  src/platform/scripted_platform.cpp
  src/platform/window.cpp
  # the rules: the game record, the field's entities, the step, the toolkit
  src/rules/bonus.cpp
  src/rules/bricker.cpp
  src/rules/field_random.cpp
  src/rules/game.cpp
  src/rules/game_summary.cpp
  src/rules/happenings.cpp
  src/rules/map_setup.cpp
  src/rules/physics.cpp
  src/rules/player.cpp
  src/rules/roller.cpp
  src/rules/toolkit_sphere.cpp
  # play: its start-up and pass, the input, the pause, the runner
  src/play/game_pass.cpp
  src/play/input.cpp
  src/play/pause.cpp
  src/play/runner.cpp
  # recordings: the timeline, the recorder, the replay, the dump
  src/record/dump.cpp
  src/record/recorder.cpp
  src/record/replay.cpp
  src/record/timeline.cpp
  # the high scores: the table, its store, the recovery of crashed games
  src/scores/score_game_entry.cpp
  src/scores/score_listing.cpp
  src/scores/score_recovery.cpp
  src/scores/score_store.cpp
  src/scores/scores.cpp
  # the sound: its synthesis, its mix, the device's listener
  src/sound/sound.cpp
  src/sound/sound_mix.cpp
  src/sound/sound_synth.cpp
  # the drawing: the frame, the camera, the words, the field. A GLES build (the browser's) calls
  # only what the shader renderer shares of the classic's modules (play's window, the camera's
  # eye, the view test, the smooth words): its renderer never chooses the classic, and the
  # linker drops the rest, which calls GL's fixed functions and freeglut.
  src/render/bonus_display.cpp
  src/render/camera.cpp
  src/render/field_display.cpp
  src/render/graphic.cpp
  src/render/overlay.cpp
  src/render/matrix.cpp
  src/render/overlay_words.cpp
  src/render/pause_display.cpp
  src/render/renderer.cpp
  src/render/shader_program.cpp
  src/render/shader_renderer.cpp
  src/render/stroke_font.cpp
  src/render/text.cpp
  # the screens that stand still: the title and the game over
  src/screens/game_over.cpp
  src/screens/menu.cpp
  src/screens/title_picture.cpp
  src/screens/title_scores.cpp
  # the programs' parts: the session, the command line, the playback
  src/programs/options.cpp
  src/programs/playback.cpp
  src/programs/session.cpp
  src/programs/status.cpp)

# The classic renderer's spheres, in display lists, which a browser's WebGL lacks.
set(CIRKULON_CLASSIC_SOURCES
  src/render/sphere_cache.cpp)
