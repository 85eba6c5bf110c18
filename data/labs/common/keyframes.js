// 按关键帧移动：keys 为 [时刻, x, y] 的列表，返回 t 时刻的位置，两帧之间平滑过渡。
function keyframes(keys) {
  for (let i = 1; i < keys.length; i++) {
    if (t <= keys[i][0]) {
      const a = keys[i - 1], b = keys[i], k = ease(seg(t, a[0], b[0]));
      return [lerp(a[1], b[1], k), lerp(a[2], b[2], k)];
    }
  }
  const last = keys[keys.length - 1];
  return [last[1], last[2]];
}
