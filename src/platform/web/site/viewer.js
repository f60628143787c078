//# allFunctionsCalledOnLoad
// The page of the viewer in a browser: the window that the web host shows
// (menu bar, client area, scroll bar), the drawing of its canvas, the
// dialogs, the text for screen readers, and the start and end of the
// program (yoxview.js, made by the build). The program calls the page's
// methods as Module.yoxPage; the page hands input in through the program's
// exported yox_input_* functions, and only while the program is suspended
// (waiting for input, or in a dialog). The first line asks the browser to
// compile the whole script as it arrives, away from the page's thread: all
// of it but the handling of input runs before the first page.
'use strict';

(() => {
  // The platform's key codes, by the browser's key names.
  const NAMED_KEYS = new Map([
    ['Backspace', 0x08], ['Tab', 0x09], ['Enter', 0x0d], ['Shift', 0x10],
    ['Control', 0x11], ['Alt', 0x12], ['Escape', 0x1b], [' ', 0x20],
    ['PageUp', 0x21], ['PageDown', 0x22], ['End', 0x23], ['Home', 0x24],
    ['ArrowLeft', 0x25], ['ArrowUp', 0x26], ['ArrowRight', 0x27], ['ArrowDown', 0x28],
    ['Insert', 0x2d], ['Delete', 0x2e],
  ]);
  // The platform knew function keys up to F16.
  const VK_F1 = 0x70;
  const FUNCTION_KEYS = 16;
  // The keys that the browser would act on itself (scrolling the page).
  const NAVIGATION_KEYS = new Set([0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x20]);

  // Scroll-bar codes.
  const SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3;
  const SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_ENDSCROLL = 8;
  // One notch of a mouse wheel in the units of wheelDelta, and the lines it
  // moves, as the desktops' default wheel setting says.
  const WHEEL_NOTCH = 120;
  const WHEEL_LINES = 3;
  const MAX_WHEEL_LINES = 1000;
  // A held arrow or page area repeats after a pause, then at a steady rate.
  const REPEAT_DELAY_MS = 400;
  const REPEAT_INTERVAL_MS = 50;
  // The bar's arrows and its thumb, CSS pixels high (viewer.css).
  const ARROW_HEIGHT = 17;
  const THUMB_HEIGHT = 17;
  // How long a new window may stay unpainted while its first paint waits
  // for its faces: past it the window is shown without its page, as it
  // was before they came, so that a slow face never hides the program.
  const UNSHOWN_AT_MOST_MS = 500;
  // A document has at most 65,535 bytes; one byte more is all the program
  // needs to see that a file is too long, so no larger part of a file is
  // ever copied into the program's memory.
  const DOCUMENT_BYTES_SEEN = 65536;

  const MISSING_GLYPH = 0x01;
  // The space and the no-break space, whose glyphs have no outline.
  const BLANK_CHARS = new Set([0x20, 0xa0]);
  // The marks of a run in the page's text (page_calls.h), outermost first.
  const TEXT_MARKS = [[1, 'b'], [2, 'i'], [4, 'u'], [8, 's']];

  const codePage = new TextDecoder('windows-1252');
  const decode = (bytes) => codePage.decode(bytes);
  const $ = (id) => document.getElementById(id);

  function cssColor(color) {
    return `rgb(${color & 255},${(color >> 8) & 255},${(color >> 16) & 255})`;
  }

  // The text of a menu item: "&" marks the mnemonic ("&&" is a "&"), a tab
  // the key hint.
  function parseItemText(text) {
    const [name, hint = ''] = text.split('\t');
    const label = document.createDocumentFragment();
    let mnemonic = '';
    for (let i = 0; i < name.length; ++i) {
      if (name[i] === '&' && i + 1 < name.length) {
        ++i;
        if (name[i] !== '&' && !mnemonic) {
          mnemonic = name[i].toUpperCase();
          const u = document.createElement('u');
          u.textContent = name[i];
          label.append(u);
          continue;
        }
      }
      label.append(name[i]);
    }
    return { label, mnemonic, hint, plain: name.replace(/&(.)/g, '$1') };
  }

  // At most `limit` bytes of a file or of a response.
  async function readAtMost(source, limit) {
    if (source instanceof Blob) return new Uint8Array(await source.slice(0, limit).arrayBuffer());
    const reader = source.body.getReader();
    const parts = [];
    let length = 0;
    while (length < limit) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
    }
    reader.cancel().catch(() => {});
    const bytes = new Uint8Array(Math.min(length, limit));
    let at = 0;
    for (const part of parts) {
      const n = Math.min(part.length, bytes.length - at);
      bytes.set(part.subarray(0, n), at);
      at += n;
    }
    return bytes;
  }

  // The bytes of the document that `?doc=NAME` names (the page's head asks
  // for it, and for the first run has asked already); null when there is
  // none.
  async function fetchDocument(response) {
    try {
      const got = await response;
      return got ? await readAtMost(got, DOCUMENT_BYTES_SEEN) : null;
    } catch {
      return null;
    }
  }

  // Fonts: one FontFace per file of the site, loaded on first use, and at
  // once for the files that the page preloads. A file first asked for by
  // the program is preloaded too: the FontFace's own fetch asks the
  // browser's cache first and goes out only once the program lets go of
  // the page's thread, a preload at once. A paint that found faces still
  // loading is drawn once every one of them is there; a face that cannot be
  // loaded is not waited for.
  class Faces {
    constructor(onLoaded) {
      this.files = new Map();
      this.missed = new Set();
      this.onLoaded = onLoaded;
      for (const link of document.querySelectorAll('link[rel="preload"][href^="fonts/"]')) {
        this.get(decodeURIComponent(link.getAttribute('href').slice('fonts/'.length)));
      }
    }
    get(file) {
      let face = this.files.get(file);
      if (face) return face;
      // The family is named as a person would name the face ("Liberation
      // Sans Regular" for LiberationSans-Regular.ttf): the text for screen
      // readers is laid out in the face of plain text (viewer.css names
      // that family), and a screen reader may tell the name of its font.
      const family = file.replace(/\.[^.]*$/, '').replace(/-/g, ' ')
        .replace(/([a-z])([A-Z])/g, '$1 $2');
      face = { family, loaded: false, settled: false };
      const url = `fonts/${encodeURIComponent(file)}`;
      if (!document.querySelector(`link[rel="preload"][href="${url}"]`)) {
        const preload = document.createElement('link');
        preload.rel = 'preload';
        preload.as = 'font';
        preload.crossOrigin = '';
        preload.href = url;
        document.head.append(preload);
      }
      const fontFace = new FontFace(face.family, `url("${url}")`);
      document.fonts.add(fontFace);
      fontFace.load().then(() => { face.loaded = true; }, () => {}).finally(() => {
        face.settled = true;
        if (this.missed.delete(face) && this.missed.size === 0) this.onLoaded();
      });
      this.files.set(file, face);
      return face;
    }
    // A paint could not draw with the face yet.
    miss(face) {
      if (!face.settled) this.missed.add(face);
    }
  }

  // The bar is as high as the client area beside it, whose size the page
  // knows, so the thumb is placed without asking the browser for the
  // track's: a size read after the bar's class and attributes have changed
  // is a style and layout pass of its own, and the program sets the bar
  // several times as it starts.
  class ScrollBar {
    constructor(element, clientHeight, send, signal) {
      this.element = element;
      this.clientHeight = clientHeight;
      this.track = element.querySelector('.yox-track');
      this.thumb = element.querySelector('.yox-thumb');
      this.send = send;
      this.state = { min: 0, max: 0, pos: 0 };
      this.drag = null;
      this.repeat = null;
      const options = { signal };
      element.addEventListener('pointerdown', (e) => this.pressed(e), options);
      element.addEventListener('pointermove', (e) => this.moved(e), options);
      element.addEventListener('pointerup', (e) => this.released(e), options);
      element.addEventListener('pointercancel', (e) => this.released(e), options);
      element.addEventListener('contextmenu', (e) => e.preventDefault(), options);
    }
    // Shows the bar or not, whatever its range.
    show(visible) {
      this.element.classList.toggle('yox-hidden', !visible);
    }
    // Shows the bar's state; true when the bar appeared or went.
    set(min, max, pos) {
      this.state = { min, max, pos };
      const visible = min !== max;
      const changed = this.element.classList.contains('yox-hidden') === visible;
      this.element.classList.toggle('yox-hidden', !visible);
      this.element.setAttribute('aria-valuemin', String(Math.min(min, max)));
      this.element.setAttribute('aria-valuemax', String(Math.max(min, max)));
      this.element.setAttribute('aria-valuenow', String(pos));
      if (!this.drag) this.place(pos);
      return changed;
    }
    // The thumb's way along the track, which lies between the arrows.
    span() {
      return Math.max(0, this.clientHeight() - 2 * ARROW_HEIGHT - THUMB_HEIGHT);
    }
    // The client area has a new height: the thumb's place along the track
    // changes with it, whether or not the program sets the bar again.
    resized() {
      if (!this.drag) this.place(this.state.pos);
    }
    place(pos) {
      const { min, max } = this.state;
      const range = max - min;
      const at = range === 0 ? 0 : Math.round(((pos - min) / range) * this.span());
      this.thumb.style.top = `${Math.max(0, Math.min(at, this.span()))}px`;
    }
    positionAt(clientY) {
      const { min, max } = this.state;
      const span = this.span();
      const top = clientY - this.track.getBoundingClientRect().top - this.drag.grab;
      const offset = Math.max(0, Math.min(top, span));
      return { pos: span === 0 ? min : min + Math.round((offset / span) * (max - min)), offset };
    }
    pressed(e) {
      if (e.button !== 0 || this.drag || this.repeat) return;
      e.preventDefault();
      this.element.setPointerCapture(e.pointerId);
      const target = e.target;
      if (target === this.thumb) {
        this.drag = { grab: e.clientY - this.thumb.getBoundingClientRect().top, pos: this.state.pos };
        return;
      }
      let code;
      let stillWanted = () => true;
      if (target.classList.contains('yox-up')) {
        code = SB_LINEUP;
      } else if (target.classList.contains('yox-down')) {
        code = SB_LINEDOWN;
      } else {
        // The page area repeats until the thumb has reached the pointer.
        const above = e.clientY < this.thumb.getBoundingClientRect().top;
        code = above ? SB_PAGEUP : SB_PAGEDOWN;
        const y = e.clientY;
        stillWanted = () => {
          const box = this.thumb.getBoundingClientRect();
          return above ? y < box.top : y >= box.bottom;
        };
      }
      if (target.classList.contains('yox-arrow')) target.classList.add('yox-pressed');
      this.send(code, 0);
      const step = () => {
        if (stillWanted()) this.send(code, 0);
        this.repeat.timer = setTimeout(step, REPEAT_INTERVAL_MS);
      };
      this.repeat = { target, timer: setTimeout(step, REPEAT_DELAY_MS) };
    }
    moved(e) {
      if (!this.drag) return;
      const { pos, offset } = this.positionAt(e.clientY);
      this.thumb.style.top = `${offset}px`;
      if (pos !== this.drag.pos) {
        this.drag.pos = pos;
        this.send(SB_THUMBTRACK, pos);
      }
    }
    released(e) {
      if (this.drag) {
        const pos = this.drag.pos;
        this.drag = null;
        this.send(SB_THUMBPOSITION, pos);
        this.send(SB_ENDSCROLL, 0);
        this.place(this.state.pos);
      } else if (this.repeat) {
        clearTimeout(this.repeat.timer);
        this.repeat.target.classList.remove('yox-pressed');
        this.repeat = null;
        this.send(SB_ENDSCROLL, 0);
      }
      if (this.element.hasPointerCapture(e.pointerId)) {
        this.element.releasePointerCapture(e.pointerId);
      }
    }
  }

  // The menu bar: pop-ups under their titles, opened by a click, by Alt and
  // the title's mnemonic, or by Alt or F10 alone and then the keyboard.
  class MenuBar {
    constructor(element, choose, signal) {
      this.element = element;
      this.choose = choose;
      this.items = [];
      this.titles = [];
      this.open = null;
      this.active = null;
      document.addEventListener('pointerdown', (e) => {
        if (!this.element.contains(e.target)) this.leave();
      }, { signal });
    }
    clear() {
      this.leave();
      this.element.replaceChildren();
      this.items = [];
      this.titles = [];
    }
    add(parent, text, command, popup) {
      const parsed = parseItemText(text);
      const index = this.items.length;
      if (parent < 0) {
        const title = document.createElement('button');
        title.type = 'button';
        title.className = 'yox-menu-title';
        title.setAttribute('role', 'menuitem');
        title.tabIndex = -1;
        title.append(parsed.label);
        const entry = { title, mnemonic: parsed.mnemonic, command, popup: null, entries: [] };
        if (popup) {
          title.setAttribute('aria-haspopup', 'menu');
          title.setAttribute('aria-expanded', 'false');
          const list = document.createElement('div');
          list.className = 'yox-popup';
          list.setAttribute('role', 'menu');
          list.setAttribute('aria-label', parsed.plain);
          list.hidden = true;
          entry.popup = list;
          this.element.append(list);
        }
        title.addEventListener('click', () => {
          if (entry.popup) {
            if (this.open === entry) this.leave(); else this.show(entry, false);
          } else {
            this.leave();
            this.choose(command);
          }
        });
        this.element.insertBefore(title, this.element.querySelector('.yox-popup'));
        this.titles.push(entry);
        this.items.push(entry);
      } else {
        const owner = this.items[parent];
        if (!owner || !owner.popup) return index;
        const item = document.createElement('button');
        item.type = 'button';
        item.className = 'yox-item';
        item.setAttribute('role', 'menuitem');
        item.tabIndex = -1;
        const label = document.createElement('span');
        label.append(parsed.label);
        item.append(label);
        if (parsed.hint) {
          const hint = document.createElement('span');
          hint.className = 'yox-hint';
          hint.textContent = parsed.hint;
          item.append(hint);
          item.setAttribute('aria-keyshortcuts', parsed.hint);
        }
        const entry = { item, mnemonic: parsed.mnemonic, command };
        item.addEventListener('click', () => {
          this.leave();
          this.choose(command);
        });
        item.addEventListener('pointerenter', () => item.focus());
        owner.popup.append(item);
        owner.entries.push(entry);
        this.items.push(entry);
      }
      return index;
    }
    // Alt or F10 alone: the first title is active, no pop-up open yet.
    activate() {
      if (this.titles.length === 0) return;
      this.leave();
      this.active = this.titles[0];
      this.active.title.classList.add('yox-active');
      this.active.title.focus();
    }
    show(entry, focusFirst) {
      this.leave();
      this.open = entry;
      this.active = entry;
      entry.title.setAttribute('aria-expanded', 'true');
      entry.popup.style.left = `${entry.title.offsetLeft}px`;
      entry.popup.hidden = false;
      const first = entry.entries[0];
      if (focusFirst && first) first.item.focus(); else entry.title.focus();
    }
    leave() {
      if (this.open) {
        this.open.popup.hidden = true;
        this.open.title.setAttribute('aria-expanded', 'false');
      }
      if (this.active) this.active.title.classList.remove('yox-active');
      const hadFocus = this.element.contains(document.activeElement);
      this.open = null;
      this.active = null;
      if (hadFocus) document.activeElement.blur();
    }
    engaged() {
      return this.active !== null;
    }
    byMnemonic(list, key) {
      const letter = key.length === 1 ? key.toUpperCase() : '';
      return letter ? list.find((entry) => entry.mnemonic === letter) : undefined;
    }
    // Alt and a letter: the title whose mnemonic it is.
    openByMnemonic(key) {
      const entry = this.byMnemonic(this.titles, key);
      if (!entry) return false;
      if (entry.popup) this.show(entry, true); else this.choose(entry.command);
      return true;
    }
    // A key while the menu bar is active; true when the menu used it.
    key(e) {
      const open = this.open;
      if (e.key === 'Escape' || e.key === 'Alt' || e.key === 'F10') {
        this.leave();
        return true;
      }
      if (!open) {
        const index = this.titles.indexOf(this.active);
        if (e.key === 'Enter' || e.key === 'ArrowDown' || e.key === 'ArrowUp') {
          if (this.active.popup) this.show(this.active, true); else this.choose(this.active.command);
        } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
          const step = e.key === 'ArrowLeft' ? -1 : 1;
          const next = this.titles[(index + step + this.titles.length) % this.titles.length];
          this.active.title.classList.remove('yox-active');
          this.active = next;
          next.title.classList.add('yox-active');
          next.title.focus();
        } else {
          this.openByMnemonic(e.key);
        }
        return true;
      }
      const entries = open.entries;
      const at = entries.findIndex((entry) => entry.item === document.activeElement);
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        const step = e.key === 'ArrowDown' ? 1 : -1;
        const next = entries[(at + step + entries.length) % entries.length];
        if (next) next.item.focus();
      } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
        const index = this.titles.indexOf(open);
        const step = e.key === 'ArrowLeft' ? -1 : 1;
        const next = this.titles[(index + step + this.titles.length) % this.titles.length];
        if (next.popup) this.show(next, true);
      } else if (e.key === 'Enter' || e.key === ' ') {
        const entry = entries[at];
        if (entry) {
          this.leave();
          this.choose(entry.command);
        }
      } else {
        const entry = this.byMnemonic(entries, e.key);
        if (entry) {
          this.leave();
          this.choose(entry.command);
        }
      }
      return true;
    }
  }

  // One run of the program: a fresh module instance, as a fresh process.
  class Page {
    constructor(request) {
      this.request = request;
      this.module = null;
      this.state = 'starting';
      this.queue = [];
      this.waiter = null;
      this.fonts = new Map();
      this.nextFont = 1;
      this.faces = new Faces(() => this.facesArrived());
      this.canvas = $('yox-canvas');
      this.context = this.canvas.getContext('2d', { alpha: false });
      this.scale = 1;
      this.client = { width: 0, height: 0 };
      this.lastFont = '';
      this.colors = new Map();
      this.background = '#fff';
      // The paint in progress: when it began, its drawing, and whether it
      // waits for a face still on its way; and the last paint, when it
      // waits.
      this.paint = { start: null, drawing: [], waiting: false };
      this.held = null;
      this.firstPage = false;
      // Whether the last paint was drawn, and the text for screen readers
      // of a paint that was not, kept for the one that draws it.
      this.drawn = true;
      this.keptText = null;
      // A new window is laid out at once (the program measures its client
      // area) but painted only with its first paint, or when the program
      // shows a message box or ends: a frame of the empty window came just
      // as the faces of the first paint arrived, whose bytes reach the page
      // on its thread. Until then this is the timer that shows it anyway.
      this.unshown = null;
      // Every listener of this run goes when it ends.
      this.listeners = new AbortController();
      this.scrollBar = new ScrollBar($('yox-scrollbar'), () => this.client.height, (code, pos) =>
        this.deliver(() => this.module._yox_input_scroll(code, pos)), this.listeners.signal);
      this.menuBar = new MenuBar($('yox-menubar'), (command) =>
        this.deliver(() => this.module._yox_input_menu(command)), this.listeners.signal);
      this.wheelRemainder = 0;
      this.altAlone = false;
      this.listen();
    }

    // Input is handed in only while the program is suspended; until then it
    // waits here, in order.
    deliver(call) {
      if (this.state === 'ended') return;
      this.queue.push(call);
      this.flush();
    }
    flush() {
      while (this.queue.length > 0 && (this.state === 'waiting' || this.state === 'modal')) {
        this.queue.shift()();
      }
    }
    // The program suspends itself in one of these; the calls into it start
    // once it has left its stack (after the current task's code).
    suspend(state) {
      this.state = state;
      queueMicrotask(() => this.flush());
    }
    waitForInput() {
      this.suspend('waiting');
      return new Promise((resolve) => { this.waiter = resolve; });
    }
    wake() {
      if (this.state !== 'waiting') return;
      this.state = 'running';
      const waiter = this.waiter;
      this.waiter = null;
      waiter();
    }
    resume() {
      if (this.state !== 'ended') this.state = 'running';
    }

    listen() {
      const options = { signal: this.listeners.signal };
      window.addEventListener('keydown', (e) => this.keyDown(e), options);
      window.addEventListener('keyup', (e) => this.keyUp(e), options);
      $('yox-client').addEventListener('wheel', (e) => this.wheel(e), { ...options, passive: false });
      $('yox-scrollbar').addEventListener('wheel', (e) => this.wheel(e), { ...options, passive: false });
      document.addEventListener('dragover', (e) => {
        if (this.state !== 'ended' && e.dataTransfer.types.includes('Files')) e.preventDefault();
      }, options);
      document.addEventListener('drop', (e) => this.dropped(e), options);
      this.resizeObserver = new ResizeObserver((entries) => this.resized(entries[entries.length - 1]));
      this.resizeObserver.observe($('yox-client'), { box: 'device-pixel-content-box' });
    }
    stopListening() {
      this.listeners.abort();
      this.resizeObserver.disconnect();
    }

    keyDown(e) {
      if (this.state === 'ended' || $('yox-box').open) return;
      if (e.key !== 'Alt') this.altAlone = false;
      if (this.menuBar.engaged()) {
        if (this.menuBar.key(e)) e.preventDefault();
        return;
      }
      if (e.ctrlKey || e.metaKey) return;
      if (e.key === 'Alt') {
        this.altAlone = !e.repeat;
        e.preventDefault();
        return;
      }
      if (e.key === 'F10' && !e.altKey && !e.shiftKey) {
        e.preventDefault();
        this.menuBar.activate();
        return;
      }
      if (e.altKey && e.key === 'F4') {
        e.preventDefault();
        this.deliver(() => this.module._yox_input_close());
        return;
      }
      if (e.altKey && this.menuBar.openByMnemonic(e.key)) {
        e.preventDefault();
        return;
      }
      const vk = this.virtualKey(e);
      if (vk === undefined) return;
      if (NAVIGATION_KEYS.has(vk) || e.altKey) e.preventDefault();
      const alt = e.altKey ? 1 : 0;
      this.deliver(() => this.module._yox_input_key(vk, alt));
    }
    keyUp(e) {
      if (e.key === 'Alt' && this.altAlone && this.state !== 'ended') {
        this.altAlone = false;
        e.preventDefault();
        if (this.menuBar.engaged()) this.menuBar.leave(); else this.menuBar.activate();
      }
    }
    virtualKey(e) {
      const named = NAMED_KEYS.get(e.key);
      if (named !== undefined) return named;
      const f = /^F([0-9]+)$/.exec(e.key);
      if (f && Number(f[1]) >= 1 && Number(f[1]) <= FUNCTION_KEYS) return VK_F1 + Number(f[1]) - 1;
      if (e.key.length === 1 && /[a-z0-9]/i.test(e.key)) return e.key.toUpperCase().charCodeAt(0);
      const code = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code);
      if (code) return (code[1] || code[2]).charCodeAt(0);
      return undefined;
    }
    wheel(e) {
      e.preventDefault();
      let lines;
      if (e.wheelDeltaY !== undefined && e.wheelDeltaY !== 0) {
        this.wheelRemainder += e.wheelDeltaY;
        const notches = Math.trunc(this.wheelRemainder / WHEEL_NOTCH);
        this.wheelRemainder -= notches * WHEEL_NOTCH;
        lines = -notches * WHEEL_LINES;
      } else if (e.deltaMode === WheelEvent.DOM_DELTA_LINE) {
        lines = Math.trunc(e.deltaY);
      } else {
        return;
      }
      if (lines === 0) return;
      // Turning the wheel away from the user moves the text down, as the
      // upper arrow of the bar does.
      const code = lines < 0 ? SB_LINEUP : SB_LINEDOWN;
      const count = Math.min(Math.abs(lines), MAX_WHEEL_LINES);
      for (let i = 0; i < count; ++i) this.deliver(() => this.module._yox_input_scroll(code, 0));
    }
    async dropped(e) {
      if (this.state === 'ended') return;
      const file = e.dataTransfer.files[0];
      if (!file) return;
      e.preventDefault();
      const path = await this.copyIn(file);
      if (path !== null) {
        this.deliver(() => this.module._yox_input_dropped(this.newString(path)));
      }
    }
    resized(entry) {
      const box = entry.contentBoxSize[0];
      const device = entry.devicePixelContentBoxSize ? entry.devicePixelContentBoxSize[0] : null;
      const width = Math.round(box.inlineSize);
      const height = Math.round(box.blockSize);
      const sized = this.applySize(width, height, device ? device.inlineSize : undefined,
        device ? device.blockSize : undefined);
      if (!this.module || sized === 'same') return;
      if (sized === 'resized') {
        this.deliver(() => this.module._yox_input_resized(width, height));
      } else {
        this.deliver(() => this.module._yox_input_repaint());
      }
    }
    // The canvas for a client area of `width` x `height` pixels, and as
    // many device pixels as the browser gives it (at the device pixel ratio
    // when it has not said); 'resized' when the client area changed,
    // 'redrawn' when only its device pixels did, 'same' otherwise.
    applySize(width, height, deviceWidth, deviceHeight) {
      const scale = window.devicePixelRatio || 1;
      // The browser's own count where it agrees with the ratio (an emulated
      // ratio may leave it at the CSS size).
      const device = (given, css) =>
        (given !== undefined && Math.abs(given - css * scale) < 1 ? given : Math.round(css * scale));
      const pixelsWide = device(deviceWidth, width);
      const pixelsHigh = device(deviceHeight, height);
      const resized = width !== this.client.width || height !== this.client.height;
      if (!resized && scale === this.scale && pixelsWide === this.canvas.width &&
          pixelsHigh === this.canvas.height) {
        return 'same';
      }
      this.canvas.width = pixelsWide;
      this.canvas.height = pixelsHigh;
      // A canvas made anew is the window's background until a paint is
      // drawn on it, as a window's erased client area is.
      this.context.fillStyle = this.background;
      this.context.fillRect(0, 0, pixelsWide, pixelsHigh);
      this.lastFont = '';
      this.scale = scale;
      this.client = { width, height };
      if (resized) this.scrollBar.resized();
      return resized ? 'resized' : 'redrawn';
    }

    // Files given to the program: a copy in its memory, under a folder of
    // its own for each, and never more of a file than the program reads.
    async copyIn(file) {
      const bytes = await readAtMost(file, DOCUMENT_BYTES_SEEN);
      this.copies = (this.copies || 0) + 1;
      const path = `/files/${this.copies}/${file.name}`;
      return this.giveFile(path, bytes) ? path : null;
    }
    // The bytes are the program's file `path`; false when the name cannot
    // be one.
    giveFile(path, bytes) {
      const at = this.module._malloc(Math.max(bytes.length, 1));
      this.module.HEAPU8.set(bytes, at);
      return this.module._yox_input_file(this.newString(path), at, bytes.length) !== 0;
    }
    newString(text) {
      const bytes = new TextEncoder().encode(text);
      const at = this.module._malloc(bytes.length + 1);
      this.module.HEAPU8.set(bytes, at);
      this.module.HEAPU8[at + bytes.length] = 0;
      return at;
    }

    // What the program calls.
    documentName() { return this.request.documentName; }
    traceWanted() { return this.request.trace; }
    clientWidth() { return this.client.width; }
    clientHeight() { return this.client.height; }
    screenWidth() { return screen.width; }
    screenHeight() { return screen.height; }

    addFont(file, pixelSize, chars, advances) {
      const id = this.nextFont++;
      // A character that no face has a glyph for, and that the canvas does
      // not take for white space, draws the face's missing-glyph box. The
      // spaces (a sixth of a page's characters) draw no ink and are not
      // drawn at all.
      const strings = Array.from(chars, (c) =>
        (BLANK_CHARS.has(c) ? '' : String.fromCharCode(c === 0 ? MISSING_GLYPH : c)));
      this.fonts.set(id, { face: this.faces.get(file), pixelSize, strings, advances, css: '', cssScale: 0 });
      return id;
    }
    removeFont(id) { this.fonts.delete(id); }
    color(color) {
      let css = this.colors.get(color);
      if (css === undefined) {
        css = cssColor(color);
        this.colors.set(color, css);
      }
      return css;
    }
    // The program's drawing of a paint is kept until the paint is over, and
    // drawn then only if every face that it asked for has arrived (or can
    // never arrive): a page is shown whole or not at all. A paint that
    // waits for a face is kept whole and drawn as soon as its faces are
    // there, unless the program has painted since: it would only draw the
    // same again.
    painting() {
      if (this.paint.start === null) this.paint.start = performance.now();
    }
    fill(x, y, width, height, color) {
      this.painting();
      this.paint.drawing.push(() => this.drawFill(x, y, width, height, color));
    }
    glyphs(id, x, baseline, bytes, color) {
      const font = this.fonts.get(id);
      if (!font) return;
      this.painting();
      if (!font.face.loaded) {
        this.faces.miss(font.face);
        if (!font.face.settled) this.paint.waiting = true;
      }
      const kept = bytes.slice();
      // Whether the run drew text, and false for a face that has not come
      // (and never will: its file could not be loaded).
      this.paint.drawing.push(() => {
        if (!font.face.loaded) return false;
        this.drawGlyphs(font, x, baseline, kept, color);
        return kept.length > 0;
      });
    }
    line(x1, y1, x2, y2, width, color) {
      this.painting();
      this.paint.drawing.push(() => this.drawLine(x1, y1, x2, y2, width, color));
    }
    // A paint is over.
    present() {
      const paint = this.paint;
      this.paint = { start: null, drawing: [], waiting: false };
      this.drawn = !paint.waiting;
      this.held = paint.waiting ? paint : null;
      if (!paint.waiting) this.show(paint, paint.start);
    }
    // Every face that a paint missed is there, or cannot come.
    facesArrived() {
      const held = this.held;
      this.held = null;
      if (!held) {
        this.deliver(() => this.module._yox_input_repaint());
        return;
      }
      this.drawn = true;
      this.show(held, performance.now());
    }
    // Draws a paint. Its time is the page's last "yoxview: paint" measure
    // (in the browser's performance timeline, as its tools show it), and
    // the first paint that drew the document whole is marked "yoxview:
    // first page", and the frame that shows it "yoxview: first page shown".
    show(paint, start) {
      let text = false;
      let whole = true;
      for (const draw of paint.drawing) {
        const drew = draw();
        if (drew === false) whole = false;
        else if (drew === true) text = true;
      }
      if (start !== null) {
        performance.clearMeasures('yoxview: paint');
        performance.measure('yoxview: paint', { start });
      }
      if (!this.firstPage && text && whole) {
        this.firstPage = true;
        performance.mark('yoxview: first page');
        // The page is on screen only once a frame has been made of the
        // drawing: its canvas is rasterised and the frame put together in
        // the animation frames that follow, so the second one's start is
        // marked as the time it was shown (the time that Chromium gives a
        // page's first contentful paint is likewise that of its frame).
        requestAnimationFrame(() => requestAnimationFrame(() => {
          performance.mark('yoxview: first page shown');
        }));
      }
      if (this.keptText) {
        const [units, lines, runs] = this.keptText;
        this.keptText = null;
        this.placeText(units, lines, runs);
      }
      this.showWindow();
    }
    showWindow() {
      if (this.unshown === null) return;
      clearTimeout(this.unshown);
      this.unshown = null;
      document.body.classList.remove('yox-unshown');
    }
    drawFill(x, y, width, height, color) {
      const s = this.scale;
      const left = Math.round(x * s), top = Math.round(y * s);
      const right = Math.round((x + width) * s), bottom = Math.round((y + height) * s);
      if (right <= left || bottom <= top) return;
      this.context.fillStyle = this.color(color);
      this.context.fillRect(left, top, right - left, bottom - top);
    }
    drawGlyphs(font, x, baseline, bytes, color) {
      const s = this.scale;
      const ctx = this.context;
      if (font.cssScale !== s) {
        font.css = `${font.pixelSize * s}px "${font.face.family}"`;
        font.cssScale = s;
      }
      if (this.lastFont !== font.css) {
        ctx.font = font.css;
        this.lastFont = font.css;
      }
      ctx.fillStyle = this.color(color);
      // Only the glyphs that can touch the client area.
      const right = this.client.width + font.pixelSize;
      const y = baseline * s;
      let at = x;
      for (let i = 0; i < bytes.length; ++i) {
        if (at >= right) break;
        const b = bytes[i];
        const advance = font.advances[b];
        const glyph = font.strings[b];
        if (glyph && at + advance + font.pixelSize >= 0) ctx.fillText(glyph, at * s, y);
        at += advance;
      }
    }
    drawLine(x1, y1, x2, y2, width, color) {
      // Wide pens had round ends; a one-pixel line leaves out its end point.
      // Pixel centres lie on the half pixel.
      const s = this.scale;
      const offset = width % 2 === 1 ? 0.5 : 0;
      const ctx = this.context;
      ctx.strokeStyle = this.color(color);
      ctx.lineWidth = width * s;
      ctx.lineCap = width > 1 ? 'round' : 'butt';
      ctx.lineJoin = 'round';
      ctx.beginPath();
      ctx.moveTo((x1 + offset) * s, (y1 + offset) * s);
      ctx.lineTo((x2 + offset) * s, (y2 + offset) * s);
      ctx.stroke();
    }
    // The page's text for screen readers: a paragraph for each line, or a
    // heading of its level where the line is drawn in a heading's look, and
    // in it the runs that are bold, italic, underlined or struck out marked
    // so (runs side by side with the same marks as one); the room between
    // two runs is a tab. `lines` holds (start, end, heading level) and
    // `runs` (start, end, marks) for each, offsets into the text. The text
    // of a paint that waits for its faces goes into the page with the paint
    // that draws it: laid out at once, it held the page's thread in the
    // browser's next frame while the faces' files were arriving, and its
    // lines are those of the page that is not shown yet.
    showText(units, lines, runs) {
      if (!this.drawn) {
        this.keptText = [units.slice(), lines.slice(), runs.slice()];
        return;
      }
      this.keptText = null;
      this.placeText(units, lines, runs);
    }
    placeText(units, lines, runs) {
      let text = '';
      for (let i = 0; i < units.length; i += 8192) {
        text += String.fromCharCode.apply(null, units.subarray(i, i + 8192));
      }
      const elements = [];
      let run = 0;
      for (let i = 0; i < lines.length; i += 3) {
        const [start, end, level] = [lines[i], lines[i + 1], lines[i + 2]];
        const line = document.createElement(level > 0 ? `h${level}` : 'p');
        // The line's parts: its text as few nodes as its marks allow.
        let plain = '';
        let marked = null;
        let marksThere = 0;
        let at = start;
        const flush = () => {
          if (plain) line.append(plain);
          plain = '';
        };
        for (; run < runs.length && runs[run] < end; run += 3) {
          const [runStart, runEnd, marks] = [runs[run], runs[run + 1], runs[run + 2]];
          if (runStart > at) {
            plain += text.slice(at, runStart);
            marked = null;
          }
          const part = text.slice(runStart, runEnd);
          if (marks === 0) {
            plain += part;
            marked = null;
          } else if (marked && marks === marksThere) {
            marked.append(part);
          } else {
            flush();
            let outer = null;
            let inner = null;
            for (const [mark, tag] of TEXT_MARKS) {
              if (!(marks & mark)) continue;
              const element = document.createElement(tag);
              if (inner) inner.append(element); else outer = element;
              inner = element;
            }
            inner.append(part);
            line.append(outer);
            marked = inner;
            marksThere = marks;
          }
          at = runEnd;
        }
        plain += text.slice(at, end);
        flush();
        elements.push(line);
      }
      $('yox-page-text').replaceChildren(...elements);
    }

    // A window with a scroll bar has it from the start, so that its client
    // area is measured without the bar's room once.
    openWindow(title, background, scrollBar) {
      document.title = decode(title);
      $('yox-page-text').setAttribute('aria-label', document.title);
      this.background = cssColor(background);
      $('yox-client').style.background = this.background;
      this.context.fillStyle = this.background;
      this.context.fillRect(0, 0, this.canvas.width, this.canvas.height);
      $('yox-ended').hidden = true;
      this.scrollBar.show(scrollBar);
      if (this.unshown === null) {
        document.body.classList.add('yox-unshown');
        this.unshown = setTimeout(() => this.showWindow(), UNSHOWN_AT_MOST_MS);
      }
      $('yox-window').hidden = false;
      this.measureClient();
    }
    closeWindow() {
      this.keptText = null;
      this.held = null;
      this.menuBar.clear();
      this.showWindow();
      $('yox-window').hidden = true;
      $('yox-page-text').replaceChildren();
    }
    setTitle(title) {
      document.title = decode(title);
      $('yox-page-text').setAttribute('aria-label', document.title);
    }
    clearMenu() { this.menuBar.clear(); }
    addMenuItem(parent, text, command, popup) {
      return this.menuBar.add(parent, decode(text), command, popup);
    }
    // True when the bar appeared or went and the client area's size changed
    // with it: it is measured at once, and the host tells the program inside
    // the call that changed it, before the browser has laid the page out
    // again.
    setScrollBar(min, max, pos) {
      return this.scrollBar.set(min, max, pos) && this.measureClient() === 'resized';
    }
    measureClient() {
      const box = $('yox-client').getBoundingClientRect();
      return this.applySize(Math.round(box.width), Math.round(box.height));
    }

    chooseFile(extensions) {
      const chooser = $('yox-chooser');
      chooser.accept = extensions;
      chooser.value = '';
      this.suspend('modal');
      return new Promise((resolve) => {
        const done = (path) => {
          chooser.onchange = null;
          chooser.oncancel = null;
          this.resume();
          resolve(path);
        };
        chooser.onchange = async () => {
          const file = chooser.files[0];
          done(file ? await this.copyIn(file) : null);
        };
        chooser.oncancel = () => done(null);
        try {
          chooser.showPicker();
        } catch {
          // No user action opened it (the browser refuses): as cancelled.
          done(null);
        }
      });
    }
    messageBox(text, caption, stopIcon) {
      const box = $('yox-box');
      $('yox-box-caption').textContent = decode(caption);
      $('yox-box-text').textContent = decode(text);
      $('yox-box-icon').hidden = !stopIcon;
      this.showWindow();
      this.menuBar.leave();
      this.suspend('modal');
      return new Promise((resolve) => {
        const ok = $('yox-box-ok');
        const done = () => {
          ok.onclick = null;
          box.oncancel = null;
          box.close();
          this.resume();
          resolve();
        };
        ok.onclick = done;
        // Escape acknowledges a box with one button, as OK does.
        box.oncancel = (e) => {
          e.preventDefault();
          done();
        };
        box.showModal();
        ok.focus();
      });
    }
    programEnded(name, status) {
      this.state = 'ended';
      this.queue = [];
      this.stopListening();
      this.showWindow();
      $('yox-window').hidden = true;
      const text = status === null ? `${name} has stopped: the program failed.`
        : `${name} has ended with status ${status}.`;
      $('yox-ended-text').textContent = text;
      $('yox-ended').hidden = false;
      document.title = `${name} (ended)`;
      $('yox-restart').focus();
    }
  }

  function requestOfAddress() {
    const query = new URLSearchParams(location.search);
    return { documentName: query.get('doc') ?? '', trace: query.has('trace') };
  }

  async function start() {
    const request = requestOfAddress();
    // The first run takes the response that the page's head asked for.
    const response = yoxFirstDocument ??
      (request.documentName ? yoxFetchDocument(request.documentName) : null);
    yoxFirstDocument = null;
    const documentBytes = response ? fetchDocument(response) : null;
    const page = new Page(request);
    let ended = false;
    const module = await createYoxview({
      yoxPage: page,
      // A fresh instance of the module that index.html compiled; its
      // imports are this run's.
      instantiateWasm: (imports, receive) => {
        Promise.resolve(yoxProgram)
          .then((program) => WebAssembly.instantiate(program, imports))
          .then((instance) => receive(instance), () => {
            if (!ended) page.programEnded('The program', null);
            ended = true;
          });
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: () => {
        if (!ended) page.programEnded('The program', null);
        ended = true;
      },
    });
    const bytes = await documentBytes;
    // The page takes the program's input from here on: a size that the
    // browser reported before (of the window not yet shown) is one that
    // the program measures itself when it makes its window. A name that
    // cannot be a file is one that the program cannot open.
    page.module = module;
    if (bytes !== null && bytes !== undefined) page.giveFile(request.documentName, bytes);
    page.state = 'running';
    module.callMain([]);
  }

  $('yox-restart').addEventListener('click', () => start());
  start();
})();
