// Colours of the analysis drawings: the settings name them in CSS (such as "blue"); drawn on the
// dark panel they are lightened so that dark ones stay visible.

let probe: CanvasRenderingContext2D | null | undefined;

// A CSS colour as #rrggbb (black for one the browser does not know).
export function colourHex(css: string): string {
  probe ??= document.createElement('canvas').getContext('2d');
  if (!probe) return '#000000';
  probe.fillStyle = '#000000';
  probe.fillStyle = css;
  const value = String(probe.fillStyle);
  return value.startsWith('#') ? value : '#000000';
}

// The colour mixed with white by `amount` (0 leaves it, 1 gives white).
export function lighten(css: string, amount: number): string {
  const hex = colourHex(css);
  const channel = (i: number) => {
    const v = parseInt(hex.slice(1 + 2 * i, 3 + 2 * i), 16);
    return Math.round(v + (255 - v) * amount);
  };
  return `rgb(${channel(0)} ${channel(1)} ${channel(2)})`;
}
