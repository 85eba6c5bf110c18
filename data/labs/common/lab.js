// 画布按 640×400 的逻辑坐标绘制，按屏幕像素比放大以保证清晰。
const cv = document.getElementById('stage');
const ctx = cv.getContext('2d');
const W = 640, H = 400, BENCH = 352;
const FONT = '"Microsoft YaHei","PingFang SC","Noto Sans CJK SC",sans-serif';
const btnStart = document.getElementById('btnStart');
const btnReset = document.getElementById('btnReset');
const statusEl = document.getElementById('status');
let running = false, finished = false, t = 0, lastTs = 0;

function fitCanvas() {
  const r = Math.max(1, Math.min(3, window.devicePixelRatio || 1));
  cv.width = Math.round(W * r); cv.height = Math.round(H * r);
  ctx.setTransform(r, 0, 0, r, 0, 0);
}
function setStatus(s) { if (statusEl.textContent !== s) statusEl.textContent = s; }
function loop(ts) {
  if (!running) return;
  const dt = Math.min(0.05, Math.max(0, (ts - lastTs) / 1000));
  lastTs = ts; t += dt;
  step(dt);
  if (typeof T_END === 'number' && t >= T_END) {
    running = false; finished = true; btnStart.textContent = '▶ 重新演示';
  }
  draw();
  if (running) requestAnimationFrame(loop);
}
function play() {
  if (finished) reset();
  running = true; btnStart.textContent = '暂停';
  lastTs = performance.now(); requestAnimationFrame(loop);
}
function pause() { running = false; btnStart.textContent = '▶ 继续'; }
function reset() {
  running = false; finished = false; t = 0;
  btnStart.textContent = '▶ 开始实验';
  init(); draw();
}
btnStart.addEventListener('click', () => (running ? pause() : play()));
btnReset.addEventListener('click', reset);
window.addEventListener('resize', () => { fitCanvas(); draw(); });
function clamp(v, a, b) { return v < a ? a : v > b ? b : v; }
function lerp(a, b, k) { return a + (b - a) * k; }
function seg(v, a, b) { return clamp((v - a) / (b - a), 0, 1); }
function ease(k) { return k * k * (3 - 2 * k); }
function rnd(a, b) { return a + Math.random() * (b - a); }
function mix(c1, c2, k, alpha) {
  const c = [0, 1, 2].map(i => Math.round(lerp(c1[i], c2[i], k)));
  return alpha === undefined ? `rgb(${c})` : `rgba(${c},${alpha})`;
}
function rr(x, y, w, h, r) {
  ctx.beginPath();
  ctx.moveTo(x + r, y); ctx.arcTo(x + w, y, x + w, y + h, r); ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r); ctx.arcTo(x, y, x + w, y, r); ctx.closePath();
}
// 实验台背景；dark 为真时表示拉上窗帘、关灯观察。
function scene(dark) {
  const g = ctx.createLinearGradient(0, 0, 0, BENCH);
  if (dark) { g.addColorStop(0, '#0b1220'); g.addColorStop(1, '#1c2636'); }
  else { g.addColorStop(0, '#f3f6fa'); g.addColorStop(1, '#d9e2ec'); }
  ctx.fillStyle = g; ctx.fillRect(0, 0, W, BENCH);
  const b = ctx.createLinearGradient(0, BENCH, 0, H);
  if (dark) { b.addColorStop(0, '#3a3f47'); b.addColorStop(1, '#24282e'); }
  else { b.addColorStop(0, '#8a6d52'); b.addColorStop(1, '#6b5340'); }
  ctx.fillStyle = b; ctx.fillRect(0, BENCH, W, H - BENCH);
  ctx.fillStyle = dark ? 'rgba(255,255,255,.08)' : 'rgba(255,255,255,.25)';
  ctx.fillRect(0, BENCH, W, 2);
}
function txt(s, x, y, size, color, align, weight) {
  ctx.font = `${weight || 400} ${size || 14}px ${FONT}`;
  ctx.fillStyle = color || '#1f2937'; ctx.textAlign = align || 'left'; ctx.textBaseline = 'middle';
  ctx.fillText(s, x, y);
}
// 带引线的仪器标注
function label(px, py, tx, ty, s, dark) {
  ctx.strokeStyle = dark ? 'rgba(226,232,240,.7)' : 'rgba(51,65,85,.6)'; ctx.lineWidth = 1;
  ctx.beginPath(); ctx.moveTo(px, py); ctx.lineTo(tx, ty); ctx.stroke();
  ctx.fillStyle = ctx.strokeStyle; ctx.beginPath(); ctx.arc(px, py, 2, 0, 7); ctx.fill();
  txt(s, tx + (tx >= px ? 4 : -4), ty, 13, dark ? '#e2e8f0' : '#334155', tx >= px ? 'left' : 'right');
}
const GLASS = 'rgba(90,110,130,.85)';
function glassStroke(w) { ctx.strokeStyle = GLASS; ctx.lineWidth = w || 2.5; ctx.lineJoin = 'round'; ctx.lineCap = 'round'; ctx.stroke(); }
