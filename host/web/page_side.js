// The side view on the page, as the window's: the VGA's state and its DAC, with the entry under
// the pointer named, beside the four planes of display memory. The module draws both (the
// window's own drawing, side_view.h) while the view is open; this shows them and tells the module
// where the pointer is: over the DAC's cells, that entry; over the picture, its pixel's.

export class SideView {
  // holder: the view's element; module(): the running module, or null.
  constructor(holder, module) {
    this.holder = holder;
    this.module = module;
    this.panel = holder.querySelector('#side-panel');
    this.planes = holder.querySelector('#side-planes');
    this.dac = holder.querySelector('#side-dac');
    this.isOpen = false;
    const at = (event, canvas) => {
      const box = canvas.getBoundingClientRect();
      return [(event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height];
    };
    this.panel.addEventListener('pointermove', (event) => {
      const [x, y] = at(event, this.panel);
      this.call('_orbilo_page_point_panel', Math.floor(x * this.panel.width), Math.floor(y * this.panel.height));
    });
    this.panel.addEventListener('pointerleave', () => this.call('_orbilo_page_point_panel', -1, -1));
    this.pointPicture = (event) => {
      if (this.isOpen)
        this.call('_orbilo_page_point_picture', ...at(event, event.currentTarget));
    };
  }

  call(name, ...args) {
    const module = this.module();
    if (module && typeof module[name] === 'function')
      module[name](...args);
  }

  toggle() {
    this.isOpen = !this.isOpen;
    this.holder.hidden = !this.isOpen;
    document.body.dataset.sideView = this.isOpen ? 'open' : 'closed';
    this.tell();
  }

  // Each run is a module of its own: it is told whether the view is open when it starts.
  tell() {
    this.call('_orbilo_page_side_view', this.isOpen ? 1 : 0);
  }

  // The module's pictures (0x00RRGGBB words) and the entry pointed at (-1: none, levels 0-63).
  show(module, panel, panelSide, planes, planesSide, pointed, red, green, blue) {
    if (!this.isOpen)
      return;
    draw(this.panel, new Uint32Array(module.HEAPU8.buffer, panel, panelSide * panelSide), panelSide);
    draw(this.planes, new Uint32Array(module.HEAPU8.buffer, planes, planesSide * planesSide), planesSide);
    this.dac.textContent = pointed >= 0 ? `DAC ${pointed}: ${red}, ${green}, ${blue} (of 63)`
                                        : 'DAC: point at a colour, in the grid or in the picture';
    this.dac.dataset.entry = String(pointed);
  }
}

function draw(canvas, words, side) {
  if (canvas.width !== side || canvas.height !== side) {
    canvas.width = side;
    canvas.height = side;
  }
  const context = canvas.getContext('2d');
  const image = context.createImageData(side, side);
  const rgba = new Uint32Array(image.data.buffer);
  for (let i = 0; i < side * side; i++) {
    const word = words[i];
    rgba[i] = 0xFF000000 | ((word & 0xFF) << 16) | (word & 0xFF00) | ((word >> 16) & 0xFF);
  }
  context.putImageData(image, 0, 0);
}
