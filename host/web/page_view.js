// The picture on the page: the module's frames drawn on the canvas, scaled up by whole numbers
// with sharp pixels to at least the size it is shown at, and shown at the largest 4:3 box that
// fits its room, as every VGA mode filled the same 4:3 monitor.

export class View {
  constructor(stage, screen) {
    this.stage = stage;
    this.screen = screen;
    this.source = document.createElement('canvas');  // the picture at its own size
    this.shown = null;  // the latest frame: {module, pointer, width, height}
    this.drawn = null;
    window.addEventListener('resize', () => this.redraw());
    document.addEventListener('fullscreenchange', () => this.redraw());
    const draw = () => {
      requestAnimationFrame(draw);
      this.draw();
    };
    requestAnimationFrame(draw);
  }

  show(module, pointer, width, height) {
    this.shown = {module, pointer, width, height};
  }

  redraw() {
    this.drawn = null;
  }

  layout() {
    const shown = this.shown;
    const ratio = window.devicePixelRatio || 1;
    const room = this.stage.getBoundingClientRect();
    const width = Math.max(1, Math.min(room.width, room.height * 4 / 3));
    const height = width * 3 / 4;
    const factorX = Math.max(1, Math.ceil(width * ratio / shown.width));
    const factorY = Math.max(1, Math.ceil(height * ratio / shown.height));
    if (this.screen.width !== shown.width * factorX || this.screen.height !== shown.height * factorY) {
      this.screen.width = shown.width * factorX;
      this.screen.height = shown.height * factorY;
    }
    this.screen.style.width = `${Math.floor(width)}px`;
    this.screen.style.height = `${Math.floor(height)}px`;
  }

  // Draws the latest frame, if it is new (or the room changed), at the browser's repaint.
  draw() {
    const shown = this.shown;
    if (!shown || shown === this.drawn)
      return;
    this.drawn = shown;
    const source = this.source;
    if (source.width !== shown.width || source.height !== shown.height) {
      source.width = shown.width;
      source.height = shown.height;
    }
    const bytes = new Uint8ClampedArray(shown.module.HEAPU8.buffer, shown.pointer, shown.width * shown.height * 4);
    source.getContext('2d').putImageData(new ImageData(bytes, shown.width, shown.height), 0, 0);
    this.layout();
    const context = this.screen.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, this.screen.width, this.screen.height);
    if (!document.body.dataset.firstFrameAt)
      document.body.dataset.firstFrameAt = performance.now().toFixed(1);  // for the benchmark
  }
}
