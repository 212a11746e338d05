// The page's population window, "Tarvolen: Population": the runner's chart,
// laid out in the module (shell/chart) from the statistics of the world on
// show and drawn here on a canvas, item by item in the layout's order. While
// the window is shown it looks four times a second whether new rows came,
// and draws only then: a paused world's chart costs nothing.
'use strict';

window.tarvolenPopulation = (() => {
  const SHAPE_FILL = 0, SHAPE_FRAME = 1, SHAPE_LINE = 2, SHAPE_TEXT = 3, SHAPE_AREA = 4;
  const F = { shape: 0, red: 1, green: 2, blue: 3, lineWidth: 4, roundCaps: 5, clip: 6,
              left: 7, top: 8, width: 9, height: 10, first: 11, count: 12, opacity: 13, dashOn: 14, dashOff: 15 };
  const redrawInterval = 250;  // ms

  const box = document.getElementById('population-window');
  const canvas = document.getElementById('population');
  const context = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  // What a driver (a test) can read: whether the window is shown, and how
  // often the chart was drawn.
  const state = { shown: false, draws: 0 };
  let M = null;
  let timer = 0;
  let drawnFrom = '';  // the rows and size the picture on show was drawn from

  const colour = (f, at) =>
    `rgb(${Math.round(f[at + F.red] * 255)}, ${Math.round(f[at + F.green] * 255)}, ${Math.round(f[at + F.blue] * 255)})`;

  // A text placed by its ink, as the layout asks: align_x of the ink's
  // width left of the anchor, align_y of its height above it.
  function text(f, at, words) {
    const size = f[at + F.first], upright = f[at + F.count] === 1;
    context.font = `${size}px sans-serif`;
    const m = context.measureText(words);
    const width = m.actualBoundingBoxLeft + m.actualBoundingBoxRight;
    const height = m.actualBoundingBoxAscent + m.actualBoundingBoxDescent;
    const u = -width * f[at + F.width] + m.actualBoundingBoxLeft;
    const v = -height * f[at + F.height] + m.actualBoundingBoxAscent;
    const x = f[at + F.left], y = f[at + F.top];
    if (!upright) {
      context.fillText(words, x + u, y + v);
      return;
    }
    context.save();
    context.translate(x, y);
    context.rotate(-Math.PI / 2);
    context.fillText(words, u, v);
    context.restore();
  }

  function path(f, at, points) {
    const first = f[at + F.first], count = f[at + F.count];
    context.beginPath();
    for (let i = 0; i < count; ++i) {
      const x = points[2 * (first + i)], y = points[2 * (first + i) + 1];
      if (i === 0) context.moveTo(x, y);
      else context.lineTo(x, y);
    }
    return count;
  }

  function line(f, at, points) {
    if (path(f, at, points) === 1) context.lineTo(points[2 * f[at + F.first]] + 0.01, points[2 * f[at + F.first] + 1]);  // a dot
    context.lineWidth = f[at + F.lineWidth];
    context.lineCap = f[at + F.roundCaps] ? 'round' : 'butt';
    context.setLineDash(f[at + F.dashOn] > 0 ? [f[at + F.dashOn], f[at + F.dashOff]] : []);
    context.stroke();
  }

  function area(f, at, points) {
    path(f, at, points);
    context.closePath();
    context.globalAlpha = f[at + F.opacity];
    context.fill();
    context.globalAlpha = 1;
  }

  function draw() {
    const count = M._web_chart_lay_out(canvas.width, canvas.height);
    const fields = M._web_chart_item_fields();
    // Views made after the layout: the module's memory may have grown.
    const memory = M.HEAPU8.buffer;
    const f = new Float64Array(memory, M._web_chart_items(), count * fields);
    let pointCount = 0;
    for (let i = 0; i < count; ++i)
      if (f[i * fields + F.shape] === SHAPE_LINE || f[i * fields + F.shape] === SHAPE_AREA)
        pointCount = Math.max(pointCount, f[i * fields + F.first] + f[i * fields + F.count]);
    const points = new Float64Array(memory, M._web_chart_points(), 2 * pointCount);
    const clips = M._web_chart_clips();
    context.save();
    context.fillStyle = '#fff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    let clip = -1;
    for (let i = 0; i < count; ++i) {
      const at = i * fields;
      if (f[at + F.clip] !== clip) {
        if (clip >= 0) context.restore();
        clip = f[at + F.clip];
        if (clip >= 0) {
          const c = new Float64Array(memory, clips + 32 * clip, 4);
          context.save();
          context.beginPath();
          context.rect(c[0], c[1], c[2], c[3]);
          context.clip();
        }
      }
      const paint = colour(f, at);
      context.fillStyle = paint;
      context.strokeStyle = paint;
      switch (f[at + F.shape]) {
        case SHAPE_FILL: context.fillRect(f[at + F.left], f[at + F.top], f[at + F.width], f[at + F.height]); break;
        case SHAPE_FRAME:
          context.lineWidth = f[at + F.lineWidth];
          context.strokeRect(f[at + F.left], f[at + F.top], f[at + F.width], f[at + F.height]);
          break;
        case SHAPE_LINE: line(f, at, points); break;
        case SHAPE_TEXT: text(f, at, M.UTF8ToString(M._web_chart_text(i))); break;
        case SHAPE_AREA: area(f, at, points); break;
      }
    }
    if (clip >= 0) context.restore();
    context.restore();
    ++state.draws;
  }

  function look() {
    const now = `${M._web_chart_rows()} ${M._web_chart_last_cycle()} ${canvas.width}x${canvas.height}`;
    if (now === drawnFrom) return;
    drawnFrom = now;
    draw();
  }

  function show(visible) {
    state.shown = visible;
    box.hidden = !visible;
    clearInterval(timer);
    timer = 0;
    if (!visible || !M) return;
    drawnFrom = '';
    look();
    timer = setInterval(look, redrawInterval);
  }

  document.getElementById('population-close').addEventListener('click', () => M && M._web_close_population());

  return { state, show, attach: (module) => { M = module; } };
})();
