// 火焰：底部中心在 (x, y)，outer/inner 为 [r,g,b]
function flame(x, y, h, w, outer, inner, alpha) {
  const f = 1 + 0.08 * Math.sin(t * 23 + x) + 0.05 * Math.sin(t * 37 + y);
  const hh = h * f;
  ctx.save(); ctx.globalAlpha = alpha === undefined ? 1 : alpha;
  ctx.globalCompositeOperation = 'lighter';
  const g = ctx.createRadialGradient(x, y - hh * 0.35, 2, x, y - hh * 0.35, hh * 0.9);
  g.addColorStop(0, mix(outer, outer, 0, .55)); g.addColorStop(1, mix(outer, outer, 0, 0));
  ctx.fillStyle = g; ctx.beginPath(); ctx.arc(x, y - hh * 0.35, hh * 0.9, 0, 7); ctx.fill();
  ctx.globalCompositeOperation = 'source-over';
  const sway = 3 * Math.sin(t * 9 + x);
  ctx.beginPath(); ctx.moveTo(x - w / 2, y);
  ctx.bezierCurveTo(x - w / 2, y - hh * 0.5, x + sway - w * 0.1, y - hh * 0.8, x + sway, y - hh);
  ctx.bezierCurveTo(x + sway + w * 0.1, y - hh * 0.8, x + w / 2, y - hh * 0.5, x + w / 2, y);
  ctx.closePath(); ctx.fillStyle = mix(outer, outer, 0, .85); ctx.fill();
  ctx.beginPath(); ctx.moveTo(x - w / 4, y);
  ctx.bezierCurveTo(x - w / 4, y - hh * 0.3, x + sway * 0.5, y - hh * 0.45, x + sway * 0.5, y - hh * 0.55);
  ctx.bezierCurveTo(x + sway * 0.5, y - hh * 0.45, x + w / 4, y - hh * 0.3, x + w / 4, y);
  ctx.closePath(); ctx.fillStyle = mix(inner, inner, 0, .9); ctx.fill();
  ctx.restore();
}
