// 白色说明气泡，用于"嘶嘶"声、现象提示等
function bubbleText(s, x, y, alpha) {
  ctx.save(); ctx.globalAlpha = alpha;
  ctx.font = `600 14px ${FONT}`;
  const w = ctx.measureText(s).width + 16;
  rr(x - w / 2, y - 13, w, 26, 13); ctx.fillStyle = 'rgba(255,255,255,.92)'; ctx.fill();
  ctx.strokeStyle = 'rgba(14,116,144,.5)'; ctx.stroke();
  txt(s, x, y + 1, 14, '#0e7490', 'center', 600);
  ctx.restore();
}
