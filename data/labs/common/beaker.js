// 烧杯：(x, y) 为杯底左端，level 为液面高度比例；返回液面的 y 坐标。
function beaker(x, y, w, h, level, color) {
  const top = y - h, ly = y - h * level;
  if (level > 0) {
    ctx.fillStyle = color; rr(x + 2, ly, w - 4, y - ly - 2, 4); ctx.fill();
    ctx.fillStyle = 'rgba(255,255,255,.25)'; ctx.fillRect(x + 2, ly, w - 4, 2);
  }
  ctx.fillStyle = 'rgba(220,235,245,.22)'; ctx.fillRect(x, top, w, h);
  ctx.beginPath(); ctx.moveTo(x - 6, top - 2); ctx.lineTo(x, top + 4); ctx.lineTo(x, y - 6);
  ctx.quadraticCurveTo(x, y, x + 6, y); ctx.lineTo(x + w - 6, y); ctx.quadraticCurveTo(x + w, y, x + w, y - 6);
  ctx.lineTo(x + w, top); glassStroke();
  ctx.strokeStyle = 'rgba(255,255,255,.7)'; ctx.lineWidth = 3;
  ctx.beginPath(); ctx.moveTo(x + 8, top + 14); ctx.lineTo(x + 8, y - 14); ctx.stroke();
  ctx.strokeStyle = 'rgba(90,110,130,.45)'; ctx.lineWidth = 1;
  for (let i = 1; i <= 4; i++) { const yy = y - h * i / 5; ctx.beginPath(); ctx.moveTo(x + w - 14, yy); ctx.lineTo(x + w - 4, yy); ctx.stroke(); }
  return ly;
}
