// page.js: the page around the browser game: it starts the game's script, sizes its canvas,
// turns touch, the page's buttons and the page leaving view into the game's own input, keeps the
// high scores in the browser's storage, lists and plays recordings, and offers the test hooks.
//
// Everything the page gives the game goes through the web platform's queue (the functions in
// `game` below), below the game's recorder, so a recording holds it and a replay decides as the
// game did. Nothing here reads the game's clock or changes a rule.
'use strict';

(() => {
  // The high scores live in $HOME/.local/share/cirkulon, as on the desktop (emscripten's HOME
  // is /home/web_user): that directory is the mount kept in IndexedDB.
  const STORE = '/home/web_user/.local/share/cirkulon';
  const SCORES_FILE = STORE + '/scores.txt';
  // Recordings given to the page (a drop, the chooser, cirkulon.play) are written here.
  const GIVEN = '/tmp/given';
  // After the game writes in the store, the page waits this long for the rest of the same
  // writing (a game's end renames and removes a few files) before it copies the store out.
  const SAVE_DELAY_MS = 300;
  // The tab's name. The game names its window as on the desktop, with its authors; the tab,
  // where a few letters show, keeps the game's short name.
  const TITLE = 'Cirkulon';

  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const body = document.body;
  body.dataset.screen = 'loading'; // the page's style follows the screen shown

  // --- What the page asks of the game: the web platform's exported functions (their table is
  // src/platform/web/README.md). ---
  const runtime = (name) => Module[name] || window[name];
  const game = {
    touch(side, held) { Module._cirkulon_web_touch(side === 'left' ? 0 : 1, held ? 1 : 0); },
    pauseButton() { Module._cirkulon_web_pause_button(); },
    focus(gained) { Module._cirkulon_web_focus(gained ? 1 : 0); },
    resize(width, height) { Module._cirkulon_web_resize(width, height); },
    play(path) { runtime('ccall')('cirkulon_web_play_file', null, ['string'], [path]); },
    frames() { return Module._cirkulon_web_frames(); },
    screen() { return runtime('UTF8ToString')(Module._cirkulon_screen()); },
    balls() { return Module._cirkulon_balls(); },
    audioPeak() { return Module._cirkulon_web_audio_peak(); },
  };

  let started = false; // main has run: the game's functions may be called
  let ended = false;
  let lastScoreLine = '';

  function say(text, problem) {
    status.textContent = text;
    status.classList.toggle('problem', !!problem);
    status.hidden = false;
  }

  // --- The canvas: the whole window, in device pixels, so the picture is crisp. ---
  function devicePixels() {
    const ratio = window.devicePixelRatio || 1;
    return [Math.max(1, Math.round(window.innerWidth * ratio)),
            Math.max(1, Math.round(window.innerHeight * ratio))];
  }

  function fitCanvas() {
    const [width, height] = devicePixels();
    if (!started) {
      // Before main the game reads the canvas's size as the screen's.
      canvas.width = width;
      canvas.height = height;
    } else if (!ended && (canvas.width !== width || canvas.height !== height)) {
      game.resize(width, height);
    }
  }

  // A change of density (the window moved to another screen, a zoom) fires no resize on its own
  // in every browser: a media query on the current ratio says when it stops matching.
  function watchDensity() {
    const query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', () => { fitCanvas(); watchDensity(); }, { once: true });
  }
  window.addEventListener('resize', fitCanvas);
  watchDensity();

  // --- Storage: the store's directory is an IndexedDB mount, read before main runs. ---
  let saving = false;
  let saveAgain = false;
  let saveTimer = 0;
  let storeKept = true; // false: IndexedDB is missing or failed, and the store lasts the visit

  function saveNow() {
    clearTimeout(saveTimer);
    saveTimer = 0;
    if (!storeKept || typeof FS === 'undefined') return;
    if (saving) { // one copy at a time: the next starts when this one is done
      saveAgain = true;
      return;
    }
    saving = true;
    FS.syncfs(false, (error) => {
      saving = false;
      if (error) console.warn('cirkulon: the high scores could not be saved in the browser:', error);
      if (saveAgain) {
        saveAgain = false;
        saveNow();
      }
    });
  }

  function saveSoon() {
    clearTimeout(saveTimer);
    saveTimer = setTimeout(saveNow, SAVE_DELAY_MS);
  }

  function inStore(path) { return typeof path === 'string' && path.startsWith(STORE + '/'); }

  // The game writes the store through the C library, which ends in these three calls of the
  // file system: a file written and closed, renamed into place, or removed. Each is followed by
  // a copy to IndexedDB, so the page needs no word from the game about when it wrote.
  function watchStoreWrites() {
    const close = FS.close;
    const rename = FS.rename;
    const unlink = FS.unlink;
    const O_ACCMODE = 3; // the open flags' access bits: 0 is read only
    FS.close = function (stream) {
      const written = stream && (stream.flags & O_ACCMODE) !== 0 && inStore(stream.path);
      const result = close.apply(this, arguments);
      if (written) saveSoon();
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (inStore(from) || inStore(to)) saveSoon();
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      if (inStore(path)) saveSoon();
      return result;
    };
  }

  function mountStore() {
    FS.mkdirTree(STORE);
    try {
      if (!window.indexedDB) throw new Error('this browser has no IndexedDB');
      FS.mount(FS.filesystems.IDBFS, {}, STORE);
    } catch (error) {
      storeKept = false;
      console.warn('cirkulon: the high scores last only until the page closes:', error.message);
      return;
    }
    addRunDependency('cirkulon-store');
    FS.syncfs(true, (error) => {
      if (error) {
        storeKept = false;
        console.warn('cirkulon: the high scores kept in the browser could not be read:', error);
      }
      removeRunDependency('cirkulon-store');
    });
    watchStoreWrites();
  }

  window.addEventListener('pagehide', saveNow);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveNow(); // a phone may end a hidden page
  });

  // --- The kept games: the table scores.txt (see src/scores/scores.cpp) and its recordings. ---
  function readTable() {
    let text;
    try {
      text = FS.readFile(SCORES_FILE, { encoding: 'utf8' });
    } catch (error) {
      return []; // no table yet
    }
    const games = [];
    for (const raw of text.split('\n')) {
      const line = raw.replace(/\r$/, '');
      const words = line.trim().split(/\s+/);
      // The version line, comments and blank lines hold no game; a game is six words.
      if (words.length !== 6 || line.startsWith('#') || line.startsWith('cirkulon ')) continue;
      const [score, bricks, ms, date, , name] = words;
      games.push({ name, score: Number(score), bricks: Number(bricks), ms: Number(ms), date });
    }
    return games;
  }

  function kept() { return readTable().map(({ name, score }) => ({ name, score })); }

  function keptName(name) {
    const found = readTable().some((entry) => entry.name === name);
    if (!found) throw new Error('no kept game named ' + name);
    return STORE + '/' + name;
  }

  function recording(name) { return FS.readFile(keptName(name), { encoding: 'utf8' }); }

  // A recording given to the page goes into the file system under a name of its own (only
  // letters, digits and ._- are kept), and its path goes to the game, which plays it back from
  // the title screen as --play does.
  function play(name, text) {
    const base = String(name || 'given.rec').split(/[\\/]/).pop().replace(/[^A-Za-z0-9._-]/g, '_');
    FS.mkdirTree(GIVEN);
    const path = GIVEN + '/' + (base.replace(/^\.+/, '') || 'given.rec');
    FS.writeFile(path, text);
    game.play(path);
    return path;
  }

  function download(name, text) {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000); // once the download has taken it
  }

  // --- The recordings panel. ---
  const panel = document.getElementById('recordings');
  const table = document.getElementById('recordings-table');
  const rows = table.querySelector('tbody');
  const chooser = document.getElementById('chooser');

  // The time played as the score line says it: "3 min 12 s", "48 s".
  function playTime(ms) {
    const seconds = Math.floor(ms / 1000);
    const minutes = Math.floor(seconds / 60);
    return (minutes > 0 ? minutes + ' min ' : '') + (seconds % 60) + ' s';
  }

  function cell(row, text) {
    const td = row.insertCell();
    td.textContent = text;
    return td;
  }

  function button(label, action) {
    const element = document.createElement('button');
    element.type = 'button';
    element.tabIndex = -1;
    element.textContent = label;
    element.addEventListener('click', action);
    return element;
  }

  function openPanel() {
    const games = readTable();
    rows.replaceChildren();
    games.forEach((entry, index) => {
      const row = rows.insertRow();
      cell(row, String(index + 1));
      cell(row, String(entry.score));
      cell(row, String(entry.bricks));
      cell(row, playTime(entry.ms));
      cell(row, entry.date.replace('T', ' ').replace(/:\d\dZ$/, ' UTC'));
      const actions = cell(row, '');
      actions.append(
        button('Download', () => download(entry.name, recording(entry.name))),
        button('Watch', () => { closePanel(); game.play(keptName(entry.name)); }));
    });
    table.hidden = games.length === 0;
    document.getElementById('recordings-empty').hidden = games.length !== 0;
    panel.hidden = false;
  }

  function closePanel() { panel.hidden = true; }

  function playFile(file) {
    file.text().then((text) => { closePanel(); play(file.name, text); },
      (error) => console.warn('cirkulon: cannot read ' + file.name + ':', error.message));
  }

  // A button of the page keeps no focus once used: SPACE and Return belong to the game again,
  // and must not press the button a second time.
  document.addEventListener('click', (event) => {
    const used = event.target.closest && event.target.closest('button');
    if (used) used.blur();
  });
  document.getElementById('recordings-button').addEventListener('click', openPanel);
  document.getElementById('close-button').addEventListener('click', closePanel);
  document.getElementById('choose-button').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    if (chooser.files.length) playFile(chooser.files[0]);
    chooser.value = ''; // the same file chosen again is a change again
  });

  // While the panel is open the keys are the panel's: SPACE or Escape must not start or quit
  // the game under it. The game listens on the document; this listens before it, on the window.
  for (const type of ['keydown', 'keyup', 'keypress']) {
    window.addEventListener(type, (event) => {
      if (panel.hidden) return;
      event.stopPropagation();
      if (type === 'keydown' && event.key === 'Escape') closePanel();
    }, true);
  }

  // A .rec dropped anywhere on the page plays back.
  let dragDepth = 0;
  window.addEventListener('dragenter', (event) => {
    event.preventDefault();
    if (++dragDepth === 1 && !ended) body.classList.add('dropping');
  });
  window.addEventListener('dragleave', () => {
    if (--dragDepth === 0) body.classList.remove('dropping');
  });
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    body.classList.remove('dropping');
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file && started && !ended) playFile(file);
  });

  // --- Touch: in play a finger on the left or right half holds that arrow; elsewhere a tap is
  // a click. ---
  // A finger that comes down in play is an arrow: the arrow of its half is held while any finger
  // is in that half. A finger that comes down on another screen (the title, the game over) is
  // the mouse, pressed and released with it, so that START, QUIT and the game over take a tap as
  // they take a click. The game's SDL never sees the touches themselves: its own handling makes
  // every finger a mouse, and its GLUT another, so that a tap would be two clicks.
  const arrows = new Map(); // touch identifier -> 'left' or 'right', for the fingers of play
  let mouseFinger = null; // the identifier of the finger that is the mouse

  function held(side) {
    for (const value of arrows.values()) if (value === side) return true;
    return false;
  }

  function pressMouse(type, touch) {
    canvas.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, button: 0,
      buttons: type === 'mousedown' ? 1 : 0, clientX: touch.clientX, clientY: touch.clientY,
    }));
  }

  function onTouch(event) {
    event.stopImmediatePropagation();
    body.classList.add('touch');
    if (event.target !== canvas) return; // a button's or a panel's: the browser's own
    event.preventDefault(); // no scrolling, zoom, or mouse events made up after the touch
    if (!started || ended) return;
    const before = { left: held('left'), right: held('right') };
    const rect = canvas.getBoundingClientRect();
    const middle = rect.left + rect.width / 2; // the picture is centred: its middle is the canvas's
    const inPlay = game.screen() === 'play';
    for (const touch of event.changedTouches) {
      const id = touch.identifier;
      const side = touch.clientX < middle ? 'left' : 'right';
      if (event.type === 'touchstart') {
        if (inPlay) {
          arrows.set(id, side);
        } else if (mouseFinger === null) {
          mouseFinger = id;
          pressMouse('mousedown', touch);
        }
      } else if (event.type === 'touchmove') {
        if (arrows.has(id)) arrows.set(id, side);
      } else {
        arrows.delete(id);
        if (id === mouseFinger) {
          mouseFinger = null;
          pressMouse('mouseup', touch);
        }
      }
    }
    for (const side of ['left', 'right']) {
      if (before[side] !== held(side)) game.touch(side, held(side));
    }
  }
  // On the window, in the capture phase, and before the game's own (added as it starts): this
  // one runs first, and no touch reaches them.
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    window.addEventListener(type, onTouch, { capture: true, passive: false });
  }
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  if (matchMedia('(any-pointer: coarse)').matches) body.classList.add('touch');

  // The on-screen P: pressed and released, as the key is.
  const pauseButton = document.getElementById('pause-button');
  pauseButton.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (started && !ended) game.pauseButton();
  });

  // --- The pause by itself: the page hidden or the window blurred is the focus lost. ---
  let focused = true; // the game starts with the focus, as a new desktop window has it
  function setFocus(gained) {
    if (gained === focused || !started || ended) return;
    focused = gained;
    game.focus(gained);
  }
  document.addEventListener('visibilitychange', () => setFocus(document.visibilityState === 'visible'));
  window.addEventListener('blur', () => setFocus(false));
  window.addEventListener('focus', () => setFocus(document.visibilityState === 'visible'));

  // --- Audio: browsers start it only on a gesture; the first key, click or touch resumes it. ---
  function resumeAudio() {
    const context = typeof SDL !== 'undefined' && SDL.audioContext;
    if (context && context.state === 'suspended') context.resume();
  }
  for (const type of ['keydown', 'pointerdown', 'touchend', 'click']) {
    window.addEventListener(type, resumeAudio, true);
  }

  // --- The end: the program ended (QUIT, Escape in play) or stopped on an error. ---
  function showEnd(line, detail) {
    if (ended) return;
    ended = true;
    saveNow();
    closePanel();
    body.dataset.screen = 'ended';
    document.getElementById('end-line').textContent = line;
    document.getElementById('end-score').textContent = detail;
    document.getElementById('end').hidden = false;
    status.hidden = true;
  }
  let exitStatus = 0;
  function programEnded() {
    showEnd(exitStatus === 0 ? 'Cirkulon has ended.' : 'Cirkulon has ended (status ' + exitStatus + ').',
      lastScoreLine);
  }
  document.getElementById('again-button').addEventListener('click', () => location.reload());

  // --- The screens as the page follows them: which controls show, and the ready promise. ---
  let resolveReady;
  const ready = new Promise((resolve) => { resolveReady = resolve; });
  function follow() {
    if (ended) return;
    if (started) {
      if (!hooks.readyMs && game.frames() > 0) {
        hooks.readyMs = performance.now();
        status.hidden = true;
        resolveReady();
      }
      const screen = game.screen();
      if (screen === 'ended') {
        programEnded(); // the game's own word, should the exit not reach the page
        return;
      }
      if (screen !== body.dataset.screen) body.dataset.screen = screen;
      if (document.title !== TITLE) document.title = TITLE;
    }
    requestAnimationFrame(follow);
  }

  // --- The test hooks. ---
  const hooks = {
    ready,
    readyMs: 0,
    frames: () => (started ? game.frames() : 0),
    screen: () => (ended ? 'ended' : started ? game.screen() : 'title'),
    balls: () => (started && !ended ? game.balls() : 0),
    audioPeak: () => (started ? game.audioPeak() : 0),
    kept,
    recording,
    play,
  };
  window.cirkulon = hooks;

  // --- Start: check what the game needs, then load its script. ---
  function missing() {
    if (typeof WebAssembly !== 'object') return 'WebAssembly';
    const probe = document.createElement('canvas'); // not the game's: a canvas keeps its first kind
    return probe.getContext('webgl') || probe.getContext('experimental-webgl') ? '' : 'WebGL';
  }

  const need = missing();
  if (need) {
    say('Cirkulon needs ' + need + ', which this browser does not give.', true);
    return;
  }

  // The sound's options of the desktop's command line, from the page's address: ?mute starts
  // with the sound off (M turns it on), ?volume=N sets its level from 0 to 100. The game reads
  // them as it reads its command line, and says on the console what it cannot take.
  function soundOptions() {
    const asked = new URLSearchParams(window.location.search);
    const options = [];
    if (asked.has('mute')) options.push('--mute');
    if (asked.has('volume')) options.push('--volume', asked.get('volume'));
    return options;
  }

  fitCanvas();
  window.Module = {
    canvas,
    arguments: ['--renderer', 'shader', ...soundOptions()],
    preRun: [mountStore],
    onRuntimeInitialized() {
      started = true;
      requestAnimationFrame(follow);
    },
    print(line) {
      if (line.startsWith('Score ')) lastScoreLine = line;
      console.log(line);
    },
    printErr(line) { console.warn(line); },
    // emscripten's word on the download of the game and its data, as a share of the whole.
    setStatus(text) {
      if (hooks.readyMs || ended) return;
      const part = /\((\d+)\/(\d+)\)/.exec(text);
      say('Loading Cirkulon…' + (part && +part[2] > 0 ? ' ' + Math.floor((100 * part[1]) / part[2]) + '%' : ''));
    },
    // Every exit comes here, whether the runtime ends with it or not (something may keep it
    // alive), and so does main handing over to the browser's loop: only an exit with no loop
    // left running is the program's end.
    quit(code, toThrow) {
      exitStatus = code;
      const looping = typeof Browser !== 'undefined' && Browser.mainLoop && Browser.mainLoop.func;
      if (!looping) programEnded();
      throw toThrow;
    },
    onExit(code) {
      exitStatus = code;
      programEnded();
    },
    onAbort(what) {
      showEnd('Cirkulon stopped on an error.', String(what || ''));
    },
  };

  const script = document.createElement('script');
  script.src = 'cirkulon.js';
  script.onerror = () => say('Cirkulon could not be loaded: reload the page to try again.', true);
  document.body.appendChild(script);
})();
