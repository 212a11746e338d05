// The page's front end: starts the module, runs frames (several per display
// frame while the world runs), paints the two pictures, builds the menu bar
// from the shell's menu table, forwards mouse and keys, and gives the file
// commands their dialogs (a file picker, a name to save under, downloads).
// What a command does is decided in the module, by the desktop's shell logic.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const KIND_CHECK = 1, KIND_SEPARATOR = 2;
  const ID_NEW = 40101, ID_OPEN = 40102, ID_OPEN_SCRIPT = 40103, ID_SAVE_AS = 40106, ID_EXIT = 40107;
  const ZOOM_IDS = [40032, 40033, 40034];
  // The questions before unsaved work is discarded, by what discards it.
  const DISCARD_NEW = 0, DISCARD_OPEN = 1, DISCARD_EXIT = 2;
  const ANSWERS = { save: 0, discard: 1, cancel: 2 };
  const SLOT_TERRAIN = 1, SLOT_MAP = 2;
  const KEYS = { Control: 1, ArrowLeft: 2, ArrowRight: 3, ArrowUp: 4, ArrowDown: 5 };

  const $ = (id) => document.getElementById(id);
  const views = [
    { canvas: $('terrain'), width: 512, slot: SLOT_TERRAIN },
    { canvas: $('map'), width: 256, slot: SLOT_MAP },
  ];

  // What a driver (a test, a person at the console) can read and set.
  // limit: frames a world runs before it holds (null: no limit); firstFrameAt
  // and heldAt: when the world's first frame ran and when it reached the limit.
  const shown = {
    ready: false, error: null, frames: 0, totalFrames: 0, paints: 0, fps: 0, paintsPerSecond: 0,
    firstFrameAt: null, heldAt: null, threads: 0,
    limit: params.has('frames') ? Number(params.get('frames')) : null,
    messages: [], module: null,
  };
  window.tarvolen = shown;

  let M = null;                 // the module
  let openPopup = -1;           // index of the open pop-up, -1 none
  let pendingCommand = 0;       // the open command waiting for the file picker
  let ended = false;
  let releaseAfterFrame = false; // a press let go before any frame saw it
  const menuItems = new Map();  // id -> { li, index }
  const popups = [];            // { root, button, list, items: [li] }

  const fail = (what) => {
    shown.error = String(what);
    $('speed').textContent = 'Tarvolen could not start: ' + shown.error;
  };
  // A picked or dropped file the browser could not hand over.
  const unreadable = (what) => {
    console.error(what);
    message('Tarvolen File Error', 'Unable to read from file', String(what));
  };

  // --- Labels with mnemonics -------------------------------------------------

  // '&x' marks x as the mnemonic: shown underlined, typed to choose.
  function labelNodes(label) {
    const nodes = [];
    let mnemonic = '';
    for (let i = 0; i < label.length; ++i) {
      if (label[i] === '&' && i + 1 < label.length) {
        const u = document.createElement('u');
        u.textContent = label[++i];
        if (!mnemonic) mnemonic = label[i].toLowerCase();
        nodes.push(u);
      } else {
        nodes.push(document.createTextNode(label[i]));
      }
    }
    return { nodes, mnemonic };
  }

  function setLabel(element, label) {
    const { nodes, mnemonic } = labelNodes(label);
    element.replaceChildren(...nodes);
    element.dataset.mnemonic = mnemonic;
  }

  // --- The menu bar ----------------------------------------------------------

  function buildMenus() {
    const bar = $('menubar');
    for (let p = 0; p < M._web_menu_popups(); ++p) {
      const root = document.createElement('div');
      root.className = 'popup';
      const button = document.createElement('button');
      button.type = 'button';
      button.setAttribute('role', 'menuitem');
      button.setAttribute('aria-haspopup', 'true');
      setLabel(button, M.UTF8ToString(M._web_menu_popup_label(p)));
      const list = document.createElement('ul');
      list.className = 'menu';
      list.setAttribute('role', 'menu');
      list.hidden = true;
      root.append(button, list);
      bar.append(root);
      popups.push({ root, button, list, items: [] });
      button.addEventListener('mousedown', (e) => { e.preventDefault(); togglePopup(p); });
      // Enter or Space on the focused menu name opens it on its first item.
      button.addEventListener('click', (e) => {
        if (e.detail !== 0) return;  // a mouse click: mousedown has done it
        showPopup(p);
        activate(popups[p].items[0]);
      });
      button.addEventListener('mouseenter', () => { if (openPopup >= 0 && openPopup !== p) showPopup(p); });
    }
    for (let i = 0; i < M._web_menu_entries(); ++i) {
      const popup = popups[M._web_menu_popup(i)];
      const li = document.createElement('li');
      const kind = M._web_menu_kind(i);
      if (kind === KIND_SEPARATOR) {
        li.setAttribute('role', 'separator');
      } else {
        const id = M._web_menu_id(i);
        li.setAttribute('role', kind === KIND_CHECK ? 'menuitemcheckbox' : 'menuitem');
        li.dataset.id = id;
        menuItems.set(id, { li, index: i });
        popup.items.push(li);
        li.addEventListener('mouseenter', () => activate(li));
        li.addEventListener('mouseup', () => choose(li));
      }
      popup.list.append(li);
    }
    for (const id of menuItems.keys()) menuChanged(id);
    document.addEventListener('mousedown', (e) => { if (!e.target.closest('.menubar')) closePopup(); });
  }

  // The item's label, check mark and sensitivity as the shell holds them.
  function menuChanged(id) {
    const item = menuItems.get(id);
    if (!item) return;
    setLabel(item.li, M.UTF8ToString(M._web_item_label(item.index)));
    if (item.li.getAttribute('role') === 'menuitemcheckbox')
      item.li.setAttribute('aria-checked', M._web_item_checked(item.index) ? 'true' : 'false');
    item.li.setAttribute('aria-disabled', M._web_item_enabled(item.index) ? 'false' : 'true');
  }

  function showPopup(p) {
    closePopup();
    openPopup = p;
    popups[p].root.classList.add('open');
    popups[p].list.hidden = false;
  }

  function closePopup() {
    if (openPopup < 0) return;
    const popup = popups[openPopup];
    popup.root.classList.remove('open');
    popup.list.hidden = true;
    for (const li of popup.items) li.classList.remove('active');
    openPopup = -1;
  }

  const togglePopup = (p) => (openPopup === p ? closePopup() : showPopup(p));

  function activate(li) {
    for (const other of popups[openPopup]?.items ?? []) other.classList.toggle('active', other === li);
  }

  function choose(li) {
    if (li.getAttribute('aria-disabled') === 'true') return;
    closePopup();
    runCommand(Number(li.dataset.id));
  }

  // Keys while a pop-up is open: up and down walk its items, Enter chooses,
  // Escape closes, left and right go to the next pop-up, a letter chooses its item.
  function menuKey(e) {
    const popup = popups[openPopup];
    const items = popup.items;
    const at = items.findIndex((li) => li.classList.contains('active'));
    const move = (step) => activate(items[(at + step + items.length) % items.length]);
    switch (e.key) {
      case 'Escape': closePopup(); break;
      case 'ArrowDown': move(1); break;
      case 'ArrowUp': move(at < 0 ? 0 : -1); break;
      case 'ArrowRight': showPopup((openPopup + 1) % popups.length); break;
      case 'ArrowLeft': showPopup((openPopup + popups.length - 1) % popups.length); break;
      case 'Enter': if (at >= 0) choose(items[at]); break;
      default: {
        const li = items.find((item) => item.dataset.mnemonic === e.key.toLowerCase());
        if (!li) return false;
        choose(li);
      }
    }
    return true;
  }

  // Alt with a pop-up's mnemonic opens it.
  function menuBarKey(e) {
    if (!e.altKey || e.ctrlKey) return false;
    const p = popups.findIndex((popup) => popup.button.dataset.mnemonic === e.key.toLowerCase());
    if (p < 0) return false;
    showPopup(p);
    return true;
  }

  // --- Commands and their dialogs -------------------------------------------

  // Passes a string to the module for the length of one call.
  function withString(text, use) {
    if (text === null) return use(0);
    const length = M.lengthBytesUTF8(text) + 1;
    const at = M._malloc(length);
    try {
      M.stringToUTF8(text, at, length);
      return use(at);
    } finally {
      M._free(at);
    }
  }

  function command(id, name) {
    withString(name, (at) => M._web_command(id, at));
    const saved = M._web_saved_file();
    if (saved) download(M.UTF8ToString(saved));
  }

  // A modal page dialog's answer: its returnValue once it closes.
  const answerOf = (dialog) => new Promise((done) => {
    dialog.returnValue = '';
    dialog.addEventListener('close', () => done(dialog.returnValue), { once: true });
    dialog.showModal();
  });

  // The name to save under, asked in the save dialog; null when cancelled.
  async function askSaveName() {
    const dialog = $('save-dialog');
    const name = $('save-name');
    name.value = M.UTF8ToString(M._web_save_name()) || 'island.tvl';
    savingFor = 'question';
    const shown = answerOf(dialog);
    name.select();
    const answer = await shown;
    savingFor = 'command';
    const typed = name.value.trim();
    return answer === 'save' && typed ? typed : null;
  }

  // Before a command that would discard the world: the question, when the
  // world holds unsaved work, answered ahead for the command. False when the
  // command must not run (Cancel, or a save that was not named).
  async function mayDiscard(reason) {
    if (!M._web_would_ask()) return true;
    $('unsaved-text').textContent = M.UTF8ToString(M._web_unsaved_question(reason));
    $('unsaved-detail').textContent = M.UTF8ToString(M._web_unsaved_detail());
    const answer = (await answerOf($('unsaved-dialog'))) || 'cancel';
    if (answer === 'cancel') return false;
    if (answer === 'save' && !M._web_has_save_target()) {
      const name = await askSaveName();
      if (name === null) return false;
      withString(name, (at) => M._web_save_answer(at));
    }
    M._web_unsaved_answer(ANSWERS[answer]);
    return true;
  }

  async function runCommand(id) {
    if (ended) return;
    if (id === ID_OPEN || id === ID_OPEN_SCRIPT) {
      pendingCommand = id;
      const picker = $('picker');
      picker.value = '';
      picker.click();
    } else if (id === ID_SAVE_AS) {
      const dialog = $('save-dialog');
      const name = $('save-name');
      name.value = M.UTF8ToString(M._web_save_name()) || 'island.tvl';
      dialog.returnValue = '';
      dialog.showModal();
      name.select();
    } else if (id === ID_NEW || id === ID_EXIT) {
      questionOpen = true;
      try {
        if (await mayDiscard(id === ID_NEW ? DISCARD_NEW : DISCARD_EXIT)) command(id, null);
      } finally {
        questionOpen = false;
      }
    } else {
      command(id, null);
    }
  }

  // A picked file is put in the module's file system, then opened there.
  async function openPicked(id, file) {
    if (file.size > M._web_open_limit()) {
      withString(file.name, (at) => M._web_refuse_large_file(at));
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (id === ID_OPEN && !(await mayDiscard(DISCARD_OPEN))) return;
    const path = withString(file.name, (at) => M.UTF8ToString(M._web_picked_path(at)));
    M.FS.writeFile(path, bytes);
    command(id, file.name);
  }

  async function picked() {
    const id = pendingCommand;
    const file = $('picker').files[0];
    try {
      if (id && file) await openPicked(id, file);
    } finally {
      pendingCommand = 0;
    }
  }

  // A file dropped on the page opens as its menu command would: a script
  // (".tvs") through "Open Script...", anything else through "&Open...".
  async function dropped(e) {
    e.preventDefault();
    const file = e.dataTransfer.files[0];
    if (!M || ended || !file || pendingCommand || document.querySelector('dialog[open]')) return;
    const id = /\.tvs$/i.test(file.name) ? ID_OPEN_SCRIPT : ID_OPEN;
    if (!M._web_item_enabled(M._web_menu_index(id))) return;
    pendingCommand = id;
    try {
      await openPicked(id, file);
    } finally {
      pendingCommand = 0;
    }
  }

  // The save dialog answers Save As itself, or a question that saves first.
  let savingFor = 'command';
  let questionOpen = false;
  function saveAnswered() {
    if (savingFor !== 'command') return;
    const dialog = $('save-dialog');
    const name = $('save-name').value.trim();
    command(ID_SAVE_AS, dialog.returnValue === 'save' && name ? name : null);
  }

  // A saved file goes to the user as a download of the same name.
  function download(path) {
    const bytes = M.FS.readFile(path);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = path.slice(path.lastIndexOf('/') + 1);
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // Messages of the file commands, one dialog at a time: the main line, and
  // the file and the reason under it.
  const waiting = [];

  function message(caption, text, detail) {
    shown.messages.push({ caption, text, detail });
    waiting.push({ caption, text, detail });
    showNextMessage();
  }

  function showNextMessage() {
    const dialog = $('message-dialog');
    if (dialog.open || waiting.length === 0) return;
    const { caption, text, detail } = waiting.shift();
    $('message-caption').textContent = caption;
    $('message-text').textContent = text;
    $('message-detail').textContent = detail;
    dialog.showModal();
  }

  // While any page dialog is up the world stands still (frames still draw).
  const pageDialogOpen = () => $('message-dialog').open || $('save-dialog').open || $('unsaved-dialog').open ||
    questionOpen || pendingCommand !== 0;

  function quit() {
    ended = true;
    $('ended').hidden = false;
  }

  // --- Frames and painting ----------------------------------------------------

  // The canvases are low-latency ones: the browser may show a put at once
  // rather than pass every picture through its compositor, which for a
  // still world's ten small puts a second is most of their cost (paused,
  // headless Chromium took 4.0-4.1 % of a core against 5.3 %).
  const contexts = views.map((v) => v.canvas.getContext('2d', { alpha: false, desynchronized: true }));
  const images = views.map((v) => new ImageData(v.width, v.width));
  let terrainShown = true;

  // Only the box of pixels that changed since the view was last painted is
  // put on its canvas (a still world changes little), none when none did.
  function paint() {
    views.forEach((view, i) => {
      if (i === 0 && !terrainShown) return;
      const rows = M._web_view_take(i);
      if (!rows) return;
      const first = M._web_view_first(i);
      const from = 4 * view.width * first, to = from + 4 * view.width * rows;
      const at = M._web_view_rgba(i);
      images[i].data.set(M.HEAPU8.subarray(at + from, at + to), from);
      contexts[i].putImageData(images[i], 0, 0, M._web_view_left(i), first, M._web_view_columns(i), rows);
    });
    ++shown.paints;
  }

  function held() {
    if (shown.limit === null || M._web_world_frames() < shown.limit) return false;
    shown.heldAt ??= performance.now();
    return true;
  }

  function frame() {
    if (M._web_world_frames() === 0) {
      shown.firstFrameAt = performance.now();
      shown.heldAt = null;
    }
    M._web_frame();
    ++shown.totalFrames;
    if (releaseAfterFrame) {
      releaseAfterFrame = false;
      M._web_button_up();
    }
  }

  // While the world advances, frames run in slices of a few milliseconds,
  // one after another as tasks of the page, so the browser paints and takes
  // input between them; each display frame paints the latest picture once.
  // While it stands still, a few frames a second run (marks pulse).
  const slice = 8;               // milliseconds of frames in one task
  let painted = 0;               // totalFrames at the last paint
  const channel = new MessageChannel();
  let working = false;

  function work() {
    working = false;
    if (ended || M._web_pace() !== 2) return;
    const end = performance.now() + slice;
    while (!held()) {
      frame();
      if (performance.now() >= end) break;
    }
    if (!held()) schedule();
  }

  function schedule() {
    if (working) return;
    working = true;
    channel.port2.postMessage(0);
  }
  channel.port1.onmessage = work;

  let second = { at: 0, frames: 0, paints: 0, cycles: 0 };
  let stillInterval = 0, lastStill = -Infinity;

  // The next tick: at the next display frame while the world advances;
  // while it stands still, when its next still frame is due (the page sleeps
  // in between: a display frame asked for and left unused still costs the
  // browser most of a frame's work).
  function nextTick(pace) {
    const due = lastStill + stillInterval - performance.now();  // not due after a tick: held, or just stilled
    if (pace === 1) setTimeout(() => tick(performance.now()), due > 0 ? due : stillInterval);
    else requestAnimationFrame(tick);
  }

  function tick(now) {
    if (ended) {
      requestAnimationFrame(tick);
      return;
    }
    M._web_dialog(pageDialogOpen() ? 1 : 0);
    const pace = M._web_pace();
    // A still world runs frames at the desktop programs' still pace.
    if (pace === 1 && !held() && now - lastStill >= stillInterval - 1) {
      lastStill = now;
      frame();
    }
    else if (pace === 2 && !held()) schedule();
    else if (pace === 3) for (let n = M._web_frames_due(); n > 0 && !held(); --n) frame();
    if (shown.totalFrames !== painted) {
      paint();
      painted = shown.totalFrames;
    }
    shown.frames = M._web_world_frames();
    if (now - second.at >= 1000) {
      const span = (now - second.at) / 1000;
      shown.fps = Math.round((shown.totalFrames - second.frames) / span);
      shown.paintsPerSecond = Math.round((shown.paints - second.paints) / span);
      // Cycles, not frames: a frame that stood still (paused) ran none.
      const cycles = M._web_cycles();
      const cyclesPerSecond = Math.round(Math.max(0, cycles - second.cycles) / span);
      second = { at: now, frames: shown.totalFrames, paints: shown.paints, cycles };
      const beings = M._web_beings();
      shown.beingCycles = cyclesPerSecond * beings;
      $('speed').textContent = `${beings} apes · ${shown.fps} frames/s · ${shown.paintsPerSecond} paints/s · ` +
        `${shown.beingCycles.toLocaleString('en')} being-cycles/s · ` +
        `${shown.threads} thread${shown.threads === 1 ? '' : 's'}`;
    }
    nextTick(pace);
  }

  // --- Input ------------------------------------------------------------------

  const slotOf = (element) => Number(element?.closest('.window')?.dataset.slot ?? 0);
  let zoom = 1;

  // Frames see a press through the held button; a click shorter than a frame
  // is let go only after the next frame, so that it still acts (once).
  let pressedAt = -1;
  function release() {
    if (!M || pressedAt < 0) return;
    if (pressedAt === shown.totalFrames) releaseAfterFrame = true;
    else M._web_button_up();
    pressedAt = -1;
  }

  function pointerAt(e) {
    M._web_pointer(Math.floor(e.offsetX / zoom), Math.floor(e.offsetY / zoom));
  }

  for (const view of views) {
    const canvas = view.canvas;
    canvas.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || ended) return;
      canvas.setPointerCapture(e.pointerId);
      canvas.closest('.window').focus({ preventScroll: true });
      M._web_ctrl(e.ctrlKey ? 1 : 0);
      pointerAt(e);
      M._web_button_down(view.slot);
      pressedAt = shown.totalFrames;
      releaseAfterFrame = false;
      e.preventDefault();
    });
    canvas.addEventListener('pointermove', (e) => { if (M) pointerAt(e); });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
      canvas.addEventListener(type, release);
  }

  document.addEventListener('keydown', (e) => {
    if (!M || ended || document.querySelector('dialog[open]')) return;
    if (openPopup >= 0 ? menuKey(e) : menuBarKey(e)) {
      e.preventDefault();
      return;
    }
    // Ctrl with a letter: the accelerators every program shares.
    if (e.ctrlKey && !e.altKey && !e.shiftKey && e.key.length === 1) {
      const id = M._web_accelerator(e.key.toUpperCase().charCodeAt(0));
      if (id) {
        e.preventDefault();
        if (M._web_item_enabled(M._web_menu_index(id))) runCommand(id);
        return;
      }
    }
    const key = KEYS[e.key];
    if (!key) return;
    if (key !== KEYS.Control) M._web_ctrl(e.ctrlKey ? 1 : 0);
    M._web_key_down(slotOf(document.activeElement), key);
    if (key !== KEYS.Control) e.preventDefault();
  });
  document.addEventListener('keyup', (e) => { if (M && e.key === 'Control') M._web_key_up(KEYS.Control); });
  // A Ctrl or a button released while the page had no focus never arrives.
  window.addEventListener('blur', () => {
    if (!M) return;
    M._web_key_up(KEYS.Control);
    M._web_button_up();
  });

  // The zoom as the shell holds it (its menu items, the buttons here); the
  // page keeps it for the next visit.
  function setZoom(z) {
    zoom = z;
    document.documentElement.style.setProperty('--zoom', z);
    for (const b of document.querySelectorAll('[data-zoom]'))
      b.setAttribute('aria-pressed', Number(b.dataset.zoom) === z ? 'true' : 'false');
    try { localStorage.setItem('tarvolen-zoom', z); } catch { /* storage may be off */ }
  }
  for (const b of document.querySelectorAll('[data-zoom]'))
    b.addEventListener('click', () => M && command(ZOOM_IDS[Number(b.dataset.zoom) - 1], null));
  let storedZoom = null;
  try { storedZoom = localStorage.getItem('tarvolen-zoom'); } catch { /* storage may be off */ }
  const startZoom = [1, 2, 3].includes(Number(params.get('zoom') ?? storedZoom)) ? Number(params.get('zoom') ?? storedZoom) : 1;
  setZoom(startZoom);

  $('picker').addEventListener('change', () => picked().catch(unreadable));
  $('picker').addEventListener('cancel', () => { pendingCommand = 0; });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => dropped(e).catch(unreadable));
  $('save-dialog').addEventListener('close', saveAnswered);
  $('message-dialog').addEventListener('close', showNextMessage);
  $('terrain-close').addEventListener('click', () => M && M._web_close_window(SLOT_TERRAIN));
  // Leaving the page with unsaved work: the browser asks.
  window.addEventListener('beforeunload', (e) => {
    if (!M || ended || !M._web_would_ask()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  $('restart').addEventListener('click', () => location.reload());

  // --- Start ------------------------------------------------------------------

  const page = {
    message,
    menuChanged: (id) => { if (menuItems.size) menuChanged(id); },
    terrainVisible: (visible) => { terrainShown = visible; $('terrain-window').hidden = !visible; },
    populationVisible: (visible) => window.tarvolenPopulation.show(visible),
    mapVisible: (visible) => { $('map').hidden = !visible; },
    zoomChanged: (z) => setZoom(z),
    quit,
  };

  // The threaded build where the page may share memory with workers (it is
  // served cross-origin isolated) and more than one thread is wanted; the
  // single-thread build otherwise, or when the threaded one is not there.
  const wanted = Math.max(1, Math.floor(Number(params.get('threads') ?? navigator.hardwareConcurrency ?? 1)) || 1);
  const loadScript = (src) => new Promise((loaded, failed) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = loaded;
    script.onerror = () => { script.remove(); failed(new Error(`${src} could not be loaded`)); };
    document.head.append(script);
  });
  const loading = wanted > 1 && window.crossOriginIsolated
    ? loadScript('tarvolen-threads.js').catch(() => loadScript('tarvolen.js'))
    : loadScript('tarvolen.js');

  loading.then(() => createTarvolen({ page })).then((module) => {
    M = module;
    shown.module = M;
    window.tarvolenPopulation.attach(M);
    buildMenus();
    const seed = Number(params.get('seed')) >>> 0;
    const threads = Math.min(wanted, M._web_thread_limit());
    if (!M._web_start(params.has('seed') ? 1 : 0, seed, params.get('clock') === 'frames' ? 1 : 0, threads)) {
      fail('not enough memory for the simulation');
      return;
    }
    shown.threads = M._web_threads();
    stillInterval = M._web_still_interval();
    M._web_set_zoom(startZoom);
    for (const id of menuItems.keys()) menuChanged(id);
    $('speed').textContent = 'Running';
    paint();
    $('terrain-window').focus({ preventScroll: true });
    shown.ready = true;
    requestAnimationFrame(tick);
  }).catch(fail);
})();
