// 酒精灯：(x, BENCH) 为灯座中心；返回灯芯顶端的 y 坐标。灯焰由 flame.js 画出，页面要同时引入它。
function lamp(x, lit, cap) {
  const y = BENCH;
  ctx.beginPath(); ctx.moveTo(x - 34, y); ctx.quadraticCurveTo(x - 40, y - 40, x - 12, y - 48);
  ctx.lineTo(x + 12, y - 48); ctx.quadraticCurveTo(x + 40, y - 40, x + 34, y); ctx.closePath();
  ctx.fillStyle = 'rgba(215,232,244,.55)'; ctx.fill(); glassStroke(2);
  ctx.fillStyle = 'rgba(160,200,235,.45)';
  ctx.beginPath(); ctx.moveTo(x - 33, y - 2); ctx.quadraticCurveTo(x - 36, y - 24, x - 30, y - 26); ctx.lineTo(x + 30, y - 26);
  ctx.quadraticCurveTo(x + 36, y - 24, x + 33, y - 2); ctx.closePath(); ctx.fill();
  ctx.fillStyle = '#9aa5b1'; ctx.fillRect(x - 9, y - 58, 18, 10);
  ctx.fillStyle = '#f1e7d0'; ctx.fillRect(x - 3, y - 64, 6, 7);
  if (cap) { rr(x - 14, y - 76, 28, 30, 8); ctx.fillStyle = 'rgba(215,232,244,.8)'; ctx.fill(); glassStroke(2); }
  if (lit) flame(x, y - 63, 46, 20, [255, 170, 60], [110, 150, 255]);
  return y - 63;
}
